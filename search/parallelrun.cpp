#include "parallelrun.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#ifdef Q_OS_UNIX
#include <pthread.h>
#endif

#ifdef Q_OS_LINUX
#include <sched.h>
#endif

namespace {

std::atomic<qint64> threadsRefusedCount{0};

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

#ifdef Q_OS_UNIX
// The helpers' work is shallow: a small stack leaves the address space to
// the data where it is limited (8 MB each by default, a tenth of a
// 300 MB limit for every two threads).
constexpr size_t helperStackSize = size_t(2) << 20;

using HelperThread = pthread_t;

void *runHelper(void *task)
{
    useOwnDescriptorTable();
    (*static_cast<const std::function<void()> *>(task))();
    return nullptr;
}

bool startHelper(const std::function<void()> *task, HelperThread *helper)
{
    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) != 0)
        return false;
    ::pthread_attr_setstacksize(&attributes, helperStackSize);
    const bool started = ::pthread_create(helper, &attributes, &runHelper,
                                          const_cast<std::function<void()> *>(task)) == 0;
    ::pthread_attr_destroy(&attributes);
    return started;
}

void joinHelper(HelperThread helper)
{
    ::pthread_join(helper, nullptr);
}
#else
using HelperThread = std::shared_ptr<std::thread>;

bool startHelper(const std::function<void()> *task, HelperThread *helper)
{
    try {
        *helper = std::make_shared<std::thread>([task] {
            useOwnDescriptorTable();
            (*task)();
        });
        return true;
    } catch (const std::system_error &) {
        return false;
    }
}

void joinHelper(HelperThread helper)
{
    helper->join();
}
#endif

} // namespace

qint64 threadsRefused()
{
    return threadsRefusedCount.load(std::memory_order_relaxed);
}

int searchThreadCount()
{
    return std::max(2, QThread::idealThreadCount());
}

void runOnThreads(int threadCount, const std::function<void()> &task)
{
    std::vector<HelperThread> helpers;
    for (int i = 1; i < threadCount; ++i) {
        // Where no more threads can be had (an address-space or process
        // limit), the work is shared by fewer: every task takes its items
        // from a common counter, so the result does not depend on how many.
        HelperThread helper;
        if (!startHelper(&task, &helper)) {
            threadsRefusedCount.fetch_add(1, std::memory_order_relaxed);
            break;
        }
        helpers.push_back(helper);
    }
    task();
    for (HelperThread &helper : helpers)
        joinHelper(helper);
}
