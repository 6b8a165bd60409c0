#ifndef STAGETIMER_H
#define STAGETIMER_H

#include "searchcounters.h"

#include <QElapsedTimer>

// Marks a stage as current for its scope and adds its duration to the
// counters.
class StageTimer
{
public:
    StageTimer(SearchCounters *counters, SearchStage stage)
        : counters(counters), stage(stage)
    {
        counters->stage.store(int(stage), std::memory_order_relaxed);
        timer.start();
    }
    ~StageTimer() { counters->add(counters->stageMsecs[size_t(stage)], timer.elapsed()); }
    StageTimer(const StageTimer &) = delete;
    StageTimer &operator=(const StageTimer &) = delete;

private:
    SearchCounters *counters;
    SearchStage stage;
    QElapsedTimer timer;
};

#endif
