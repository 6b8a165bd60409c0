/*
 * Turns timer ticks into stall figures: start() clears the previous run and takes a first probe
 * text, each tick() records how far its gap overran the interval, and stop() adds a closing gap.
 */
#include "stallmeter.h"

#include <algorithm>
#include <cmath>

StallMeter::StallMeter(int intervalMs, QObject *parent)
    : QObject(parent), intervalMs(intervalMs)
{
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(intervalMs);
    connect(&timer, &QTimer::timeout, this, &StallMeter::tick);
}

void StallMeter::start()
{
    gaps.clear();
    longest = 0;
    longestBefore.clear();
    longestAfter.clear();
    reported.clear();
    lastProbe = probeFn ? probeFn() : QString();
    clock.start();
    lastTickNs = 0;
    timer.start();
}

void StallMeter::stop()
{
    timer.stop();
    // The stretch since the last tick counts too: a stall at the very end
    // would otherwise go unseen.
    tick();
}

void StallMeter::tick()
{
    const qint64 now = clock.nsecsElapsed();
    // At a 10 ms interval, ticks 35 ms apart give a stall of 25; an early tick goes negative and
    // counts as 0.
    const double gapMs = (now - lastTickNs) / 1e6 - intervalMs;
    lastTickNs = now;
    const double stall = std::max(0.0, gapMs);
    gaps.push_back(stall);
    const QString probe = probeFn ? probeFn() : QString();
    if (stall > thresholdMs)
        reported.push_back({stall, now / 1e6, lastProbe, probe});
    if (stall > longest) {
        longest = stall;
        longestBefore = lastProbe;
        longestAfter = probe;
    }
    lastProbe = probe;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Ten values at p 50 give rank 5, index 4; p 0 gives rank 0, raised to 1 so the index cannot
    // wrap.
    const double rank = std::ceil(p / 100.0 * double(values.size()));
    const size_t index = size_t(std::clamp(rank, 1.0, double(values.size()))) - 1;
    return values[index];
}
