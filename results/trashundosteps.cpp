#include "trashundosteps.h"

#include "progresstext.h"
#include "recyclebin.h"
#include "trashnotices.h"

#include <utility>

namespace {

// The moves that can be taken back, the oldest forgotten first.
const int stepsAtMost = 100;

} // namespace

TrashUndoSteps::TrashUndoSteps(ResultsModel *model, QObject *parent)
    : QObject(parent)
    , flips(model)
{
}

TrashUndoSteps::~TrashUndoSteps()
{
    // Waits for its file in progress, and posts nothing more.
    job.reset();
}

void TrashUndoSteps::push(const QList<TrashedRow> &step)
{
    // Where nothing can come back, there is no step to offer.
    if (step.isEmpty() || !canRestoreFromRecycleBin())
        return;
    steps << step;
    while (steps.size() > stepsAtMost)
        steps.removeFirst();
}

void TrashUndoSteps::takeLastStep()
{
    rows = steps.takeLast();
    tally = UndoTally();
    done = 0;
    left.clear();
    stopping = false;
    forgotten = false;
    flips.restart();
}

void TrashUndoSteps::start()
{
    QList<BinnedFile> binned;
    for (const TrashedRow &trashed : std::as_const(rows))
        binned << trashed.binned;
    job = std::make_unique<BinJob>(this, [this, binned](const BinJob::Link &link) {
        qsizetype index = 0;
        for (; index < binned.size() && !link.stopRequested(); ++index) {
            const RestoreOutcome outcome = restoreBinnedFile(binned.at(index));
            link.post([this, index, outcome] { restored(int(index), outcome); });
        }
        const bool stopped = index < binned.size();
        link.post([this, stopped] { finish(stopped); });
    });
    emit progressTextChanged(undoWaitText());
}

bool TrashUndoSteps::stop()
{
    if (!job || stopping)
        return false;
    job->stop();
    stopping = true;
    return true;
}

void TrashUndoSteps::forget()
{
    if (job) {
        job->stop();
        forgotten = true;
    }
    steps.clear();
    left.clear();
}

void TrashUndoSteps::restored(int index, RestoreOutcome outcome)
{
    const TrashedRow &trashed = rows.at(index);
    switch (outcome) {
    case RestoreOutcome::Restored:
        ++tally.restored;
        flips.add(trashed.row);
        break;
    case RestoreOutcome::PlaceTaken:
        // Still in the bin: the user may free its place and try again.
        ++tally.placeTaken;
        left << trashed;
        break;
    case RestoreOutcome::Failed:
        ++tally.failed;
        left << trashed;
        break;
    case RestoreOutcome::NotInBin:
    case RestoreOutcome::RecordMismatch:
        ++tally.lost;
        break;
    }
    ++done;
    flips.flipNowAndThen(false);
    if (!stopping)
        emit progressTextChanged(undoProgress(done, int(rows.size())));
}

void TrashUndoSteps::finish(bool stopped)
{
    job.reset();
    flips.flip(false);
    if (stopped) {
        tally.notReached = int(rows.size()) - done;
        left += rows.mid(done);
    }
    rows.clear();
    // What stayed in the bin is the next step to take back, once its place
    // is free again.
    if (!forgotten)
        push(left);
    left.clear();
    const bool untold = forgotten;
    const bool allBack =
        tally.placeTaken == 0 && tally.failed == 0 && tally.lost == 0 && tally.notReached == 0;
    // Told before the box, for the bar to show; a box only when there is a
    // why to tell.
    emit ended(allBack && !untold ? undoneInFullNote(tally.restored) : QString());
    if (untold || allBack)
        return;
    tellUndoEnd(tally);
}
