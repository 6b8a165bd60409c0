/*
 * Runs one piece of work on a detached thread and lets its owner stop it, wait for it or let it
 * go. Owner and thread share a state block that holds the stop flag, the end signal and the
 * receiver of posts. A separate process-wide count of running jobs lets the program wait at its
 * end even for jobs whose owner is gone.
 */
#include "binjob.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// How long a job let go of is waited for: the file in progress ends first,
// and a disk may take seconds over one.
constexpr int letGoWaitMsecs = 30000;

std::mutex runningMutex;
std::condition_variable runningEnded;
int runningJobs = 0;

// Call with hold locked; ready is tested under that lock. False means the deadline passed with
// ready still untrue. A forever deadline has its own branch because its remainingTime() is -1,
// which wait_for() would take as already over.
template <typename Ready>
bool waitUntil(std::condition_variable &signal, std::unique_lock<std::mutex> &hold,
               QDeadlineTimer deadline, Ready ready)
{
    if (deadline.isForever()) {
        signal.wait(hold, ready);
        return true;
    }
    return signal.wait_for(hold, std::chrono::milliseconds(deadline.remainingTime()), ready);
}

} // namespace

// Owned jointly by the BinJob and its thread, so a thread that outlasts its BinJob still has valid
// state to work with.
struct BinJob::Link::Shared
{
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    // Cleared, under mutex, when the job is let go of.
    QObject *receiver = nullptr;
};

bool BinJob::Link::stopRequested() const
{
    return shared->stop.load();
}

void BinJob::Link::post(std::function<void()> what) const
{
    // Held across the null test and the queuing, so the destructor cannot clear the receiver
    // between the two.
    const std::lock_guard<std::mutex> hold(shared->mutex);
    if (shared->receiver)
        QMetaObject::invokeMethod(shared->receiver, std::move(what), Qt::QueuedConnection);
}

BinJob::BinJob(QObject *receiver, Work work)
    : shared(std::make_shared<Link::Shared>())
{
    shared->receiver = receiver;
    {
        const std::lock_guard<std::mutex> hold(runningMutex);
        // Counted before the thread starts; counted inside it, a job just begun could be missed by
        // endLeftBinJobs().
        ++runningJobs;
    }
    std::thread([state = shared, work = std::move(work)] {
        work(Link(state));
        {
            const std::lock_guard<std::mutex> hold(state->mutex);
            // Set under the mutex, so a waiter cannot test done, miss the signal and then sleep.
            state->done = true;
        }
        state->ended.notify_all();
        {
            const std::lock_guard<std::mutex> hold(runningMutex);
            --runningJobs;
        }
        runningEnded.notify_all();
    }).detach();
}

BinJob::~BinJob()
{
    // The flag goes up before the wait so that the work can end early. The mutex is released
    // before waitForEnd(), which locks it itself. If the wait runs out, the thread goes on and
    // stays counted in runningJobs.
    stop();
    {
        const std::lock_guard<std::mutex> hold(shared->mutex);
        shared->receiver = nullptr;
    }
    waitForEnd(QDeadlineTimer(letGoWaitMsecs));
}

void BinJob::stop()
{
    shared->stop.store(true);
}

bool BinJob::stopRequested() const
{
    return shared->stop.load();
}

bool BinJob::waitForEnd(QDeadlineTimer deadline)
{
    std::unique_lock<std::mutex> hold(shared->mutex);
    return waitUntil(shared->ended, hold, deadline, [this] { return shared->done; });
}

bool endLeftBinJobs(QDeadlineTimer deadline)
{
    std::unique_lock<std::mutex> hold(runningMutex);
    return waitUntil(runningEnded, hold, deadline, [] { return runningJobs == 0; });
}
