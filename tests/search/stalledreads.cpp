/*
 * Holds reads at a hook until a test lets them go. Constructing the object shuts the gate before
 * the hook is set, and the destructor opens it before the hook is taken away.
 */
#include "stalledreads.h"

#include "testhooks.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

std::mutex mutex;
std::condition_variable wake;
bool released = false; // under mutex
std::atomic<int> waiting{0};

void waitForRelease()
{
    std::unique_lock<std::mutex> lock(mutex);
    ++waiting;
    // The predicate lets a read that arrives after release() pass at once.
    wake.wait(lock, [] { return released; });
    --waiting;
}

} // namespace

StalledReads::StalledReads()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = false;
    }
    setReadHook(waitForRelease);
}

StalledReads::~StalledReads()
{
    release();
    setReadHook(nullptr);
}

bool StalledReads::stalled() const
{
    return waiting.load() > 0;
}

void StalledReads::release()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
    }
    wake.notify_all();
}
