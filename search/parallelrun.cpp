#include "parallelrun.h"

#include "helperthread.h"

#include <QThread>

#include <algorithm>
#include <atomic>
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
    std::vector<HelperThread *> helpers;
    for (int i = 1; i < threadCount; ++i) {
        // Where no more threads can be had (an address-space or process
        // limit), the work is shared by fewer: every task takes its items
        // from a common counter, so the result does not depend on how many.
        HelperThread *helper = startHelper(&task);
        if (!helper) {
            threadsRefusedCount.fetch_add(1, std::memory_order_relaxed);
            break;
        }
        helpers.push_back(helper);
    }
    task();
    for (HelperThread *helper : helpers)
        joinHelper(helper);
}
