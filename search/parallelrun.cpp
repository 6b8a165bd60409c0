#include "parallelrun.h"

#include <QThreadPool>

#include <condition_variable>
#include <mutex>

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
