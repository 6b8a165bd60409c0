#include "parallelrun.h"

#include "helperthread.h"
#include "resourcestop.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <new>
#include <vector>

namespace {

std::atomic<qint64> threadsRefusedCount{0};
std::atomic<int> threadCountSet{0};

} // namespace

qint64 threadsRefused()
{
    return threadsRefusedCount.load(std::memory_order_relaxed);
}

int searchThreadCount()
{
    const int set = threadCountSet.load(std::memory_order_relaxed);
    if (set > 0)
        return set;
    return std::max(2, QThread::idealThreadCount());
}

void setSearchThreadCount(int count)
{
    threadCountSet.store(std::max(0, count), std::memory_order_relaxed);
}

void runOnThreads(int threadCount, const std::function<void()> &task)
{
    // Out of memory on any of the threads: that thread's share ends, the
    // search it works for is asked to stop, and once all have returned the
    // failure goes on from the calling thread. Nothing escapes a helper,
    // which would end the program.
    std::atomic<bool> failed{false};
    const ResourceStop search = currentResourceStop();
    const std::function<void()> guarded = [&task, &failed, search] {
        const ResourceStopScope bound(search);
        try {
            task();
        } catch (const std::bad_alloc &) {
            failed.store(true);
            stopForLackOfMemory();
        }
    };
    std::vector<HelperThread *> helpers;
    helpers.reserve(size_t(std::max(0, threadCount - 1)));
    for (int i = 1; i < threadCount; ++i) {
        // Where no more threads can be had (an address-space or process
        // limit), the work is shared by fewer: every task takes its items
        // from a common counter, so the result does not depend on how many.
        HelperThread *helper = startHelper(&guarded);
        if (!helper) {
            threadsRefusedCount.fetch_add(1, std::memory_order_relaxed);
            break;
        }
        helpers.push_back(helper);
    }
    guarded();
    for (HelperThread *helper : helpers)
        joinHelper(helper);
    if (failed.load())
        throw std::bad_alloc();
}
