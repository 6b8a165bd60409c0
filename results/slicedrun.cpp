/*
 * Runs steps from a zero-interval single-shot timer: start arms it, runSlice runs steps until the
 * budget is spent and arms it again, and finish hands over the result.
 */
#include "slicedrun.h"

#include <QTimer>

namespace {

int budgetMsecs = 8;

} // namespace

SlicedRun::SlicedRun(QObject *parent)
    : QObject(parent)
    , nextSlice(new QTimer(this))
{
    nextSlice->setSingleShot(true);
    nextSlice->setInterval(0);
    connect(nextSlice, &QTimer::timeout, this, &SlicedRun::runSlice);
}

void SlicedRun::start(int count, const Step &step, const Finished &finished)
{
    this->count = count;
    this->step = step;
    this->finished = finished;
    done = 0;
    running = true;
    stopRequested = false;
    nextSlice->start();
}

void SlicedRun::stop()
{
    if (!running)
        return;
    stopRequested = true;
    nextSlice->start();
}

int SlicedRun::sliceBudgetMsecs()
{
    return budgetMsecs;
}

void SlicedRun::setSliceBudgetMsecs(int msecs)
{
    budgetMsecs = qMax(0, msecs);
}

void SlicedRun::runSlice()
{
    if (!running)
        return;
    QElapsedTimer slice;
    slice.start();
    while (done < count && !stopRequested) {
        repeat = false;
        step(done);
        // Leaves done as it is, so the next slice calls step with the same index.
        if (repeat)
            break;
        ++done;
        // Checked after the step, so a budget of 0 still runs one step per slice.
        if (slice.elapsed() >= budgetMsecs)
            break;
    }
    emit progressed(done, count);
    if (done >= count || stopRequested)
        finish(stopRequested && done < count);
    else
        nextSlice->start();
}

void SlicedRun::finish(bool stopped)
{
    running = false;
    // Copied first, since the callback may call start, which sets these members anew.
    const Finished whenDone = finished;
    step = nullptr;
    finished = nullptr;
    if (whenDone)
        whenDone(done, stopped);
}
