/*
 * Keeps one pair of flag pointers per thread, which nested scopes replace and put back in reverse
 * order.
 */
#include "resourcestop.h"

namespace {
thread_local ResourceStop boundSearch;
} // namespace

ResourceStopScope::ResourceStopScope(const ResourceStop &search)
    : outer(boundSearch)
{
    boundSearch = search;
}

ResourceStopScope::~ResourceStopScope()
{
    boundSearch = outer;
}

ResourceStop currentResourceStop()
{
    return boundSearch;
}

void stopForLackOfMemory()
{
    const ResourceStop search = boundSearch;
    // Either pointer is null on a thread bound to no search. The reason is stored before the stop.
    if (search.outOfMemory)
        search.outOfMemory->store(true);
    if (search.stop)
        search.stop->store(true);
}
