#include "parallelrun.h"

#include <QThread>

#include <algorithm>
#include <thread>
#include <vector>

#ifdef Q_OS_LINUX
#include <sched.h>
#endif

namespace {

// Every open and close takes the lock of the descriptor table, which all
// threads of a process share; with many threads opening small files they
// queue on it. So each helper thread works with a private copy of the table.
// Its own descriptors are closed by the task that opened them; the copies of
// the others' are dropped when the thread ends, at the end of the run. Plain
// threads, not a toolkit pool: a toolkit thread opens descriptors of its own
// before the copy and would close them only in its copy.
void useOwnDescriptorTable()
{
#if defined(Q_OS_LINUX) && !defined(__SANITIZE_THREAD__)
    // ThreadSanitizer models one table per process and would report every
    // descriptor number reused in another table as a race.
    ::unshare(CLONE_FILES);
#endif
}

} // namespace

int searchThreadCount()
{
    return std::max(2, QThread::idealThreadCount());
}

void runOnThreads(int threadCount, const std::function<void()> &task)
{
    std::vector<std::thread> helpers;
    for (int i = 1; i < threadCount; ++i) {
        helpers.emplace_back([&task] {
            useOwnDescriptorTable();
            task();
        });
    }
    task();
    for (std::thread &helper : helpers)
        helper.join();
}
