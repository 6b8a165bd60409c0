#ifndef RESOURCESTOP_H
#define RESOURCESTOP_H

#include <atomic>

// An allocation that fails anywhere in a search ends that search as a stop
// with its reason, never the program. The thread that runs a search binds
// itself to the search's flags; the helper threads of runOnThreads are bound
// as the thread that runs them, and catch what fails in them.

struct ResourceStop
{
    std::atomic<bool> *stop = nullptr;
    std::atomic<bool> *outOfMemory = nullptr;
};

// Binds the calling thread to a search for the scope.
class ResourceStopScope
{
public:
    explicit ResourceStopScope(const ResourceStop &search);
    ~ResourceStopScope();
    ResourceStopScope(const ResourceStopScope &) = delete;
    ResourceStopScope &operator=(const ResourceStopScope &) = delete;

private:
    ResourceStop outer;
};

// The search this thread works for; empty flags where it works for none.
ResourceStop currentResourceStop();

// The search of this thread ran out of memory: it is told so and asked to
// stop.
void stopForLackOfMemory();

#endif
