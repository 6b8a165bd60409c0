#ifndef STAGEDRIVER_H
#define STAGEDRIVER_H

#include "searchcounters.h"
#include "stagetimer.h"

#include <atomic>

// Runs one stage of a search as every stage is run: not at all once the
// stop flag is set, marked as the current stage and timed while body runs.
// Returns false when the stop flag was set, before or during the stage.
template <typename Body>
bool runStage(SearchStage mark, const std::atomic<bool> &stop, SearchCounters *counters, Body body)
{
    if (stop.load(std::memory_order_relaxed))
        return false;
    {
        StageTimer timer(counters, mark);
        body();
    }
    return !stop.load(std::memory_order_relaxed);
}

#endif
