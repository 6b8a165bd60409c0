/*
 * Adds one shared atomic offset to the system clock at each reading.
 */
#include "searchclock.h"

#include <QDateTime>

#include <atomic>

namespace {
std::atomic<qint64> clockOffset{0};
}

qint64 SearchClock::nowMsecs()
{
    return QDateTime::currentMSecsSinceEpoch() + clockOffset.load(std::memory_order_relaxed);
}

void SearchClock::setOffsetMsecs(qint64 offset)
{
    // Replaces the previous offset; repeated calls do not add up.
    clockOffset.store(offset, std::memory_order_relaxed);
}
