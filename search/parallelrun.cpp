#include "parallelrun.h"

#include <QThreadPool>

#ifdef Q_OS_LINUX
#include <sched.h>
#endif

#include <condition_variable>
#include <mutex>

namespace {

// Every open and close of a thread takes the lock of its descriptor table,
// which all threads of a process share; with many threads opening small
// files, they queue on it. A pool thread therefore gets a table of its own.
// Its descriptors are its own business: each is closed by the task that
// opened it, and the thread ends with the pool.
void useOwnDescriptorTable()
{
#ifdef Q_OS_LINUX
    thread_local bool done = false;
    if (!done) {
        done = true;
        ::unshare(CLONE_FILES);
    }
#endif
}

} // namespace

void runOnThreads(QThreadPool *pool, int threadCount, const std::function<void()> &task)
{
    std::mutex mutex;
    std::condition_variable allDone;
    int running = 0;
    for (int i = 1; i < threadCount; ++i) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++running;
        }
        pool->start([&] {
            useOwnDescriptorTable();
            task();
            std::lock_guard<std::mutex> lock(mutex);
            if (--running == 0)
                allDone.notify_all();
        });
    }
    task();
    std::unique_lock<std::mutex> lock(mutex);
    allDone.wait(lock, [&] { return running == 0; });
}
