/*
 * Carries a bulk move from question to closing notice. The order is confirm(), takeRows(),
 * start(): the first settles sameNameOnly, the second copies entries and holds the rows, the third
 * hands the copies to a worker thread. That thread touches neither the model nor this object's
 * fields; it posts reached(), decided() and finally finish() to this object's thread, where the
 * tally, the table and the undo step are updated.
 */
#include "bulktrashrun.h"

#include "progresstext.h"
#include "resultsmodel.h"
#include "rowhandles.h"
#include "trashnotices.h"

#include <utility>

BulkTrashRun::BulkTrashRun(ResultsModel *model, QObject *parent)
    : QObject(parent)
    , model(model)
    , flips(model)
{
}

BulkTrashRun::~BulkTrashRun()
{
    // Waits for its file in progress, and posts nothing more.
    job.reset();
}

bool BulkTrashRun::confirm()
{
    const QList<int> sent = rowsForBulkTrash(*model);
    if (sent.isEmpty()) {
        tellNothingToBulkTrash();
        return false;
    }
    qint64 bytes = 0;
    // A negative size counts as zero, so it cannot lower the total shown in the question.
    for (const int row : sent)
        bytes += qMax<qint64>(0, model->entry(row).size);
    sameNameOnly = model->sameNameOnly();
    return askBulkTrash(int(sent.size()), bytes, sameNameOnly);
}

void BulkTrashRun::takeRows()
{
    // Handles, since a row trashed meanwhile must not shift them.
    files.clear();
    kept.clear();
    rows.clear();
    held.clear();
    // The groups are worked out anew and not carried over from confirm(), whose box runs an event
    // loop in which the table may change.
    for (const BulkTrashGroup &group : groupsForBulkTrash(*model)) {
        QList<DupEntry> keptEntries;
        for (const int row : group.kept) {
            keptEntries << model->entry(row);
            held << QPersistentModelIndex(model->index(row, 0));
        }
        for (const int row : group.sent) {
            // The group's kept list is appended after this loop, so kept.size() is already its
            // index: files of the first group get 0.
            files << BulkMoveFile{model->entry(row), int(kept.size())};
            rows << QPersistentModelIndex(model->index(row, 0));
            held << rows.last();
        }
        kept << keptEntries;
    }
    // Comes after held is filled, since holdRows() works on that list.
    holdRows(true);
    tally = BulkTrashTally();
    done = 0;
    at = 0;
    step.clear();
    stopping = false;
    forgotten = false;
    flips.restart();
}

void BulkTrashRun::start()
{
    // The worker gets its own copy of files, because count() still reads a failed file's path from
    // the member; kept is needed only by the move, so it is handed over. The worker merely passes
    // this along, and the posted functions use it on this object's thread. The post of finish() is
    // last, so it runs after the results.
    job = std::make_unique<BinJob>(
        this,
        [this, files = files, kept = std::exchange(kept, {}),
         sameNameOnly = sameNameOnly](const BinJob::Link &link) {
            BulkMoveCalls calls;
            calls.stopRequested = [&link] { return link.stopRequested(); };
            calls.reached = [this, &link](int index) {
                link.post([this, index] { reached(index); });
            };
            calls.decided = [this, &link](const QList<BulkFileResult> &results) {
                link.post([this, results] { decided(results); });
            };
            runBulkMove(files, kept, sameNameOnly, calls);
            link.post([this] { finish(); });
        });
    emit progressTextChanged(bulkTrashProgress(0, int(rows.size())));
}

bool BulkTrashRun::stop()
{
    // The job stays set until finish() has run, so stopping is what tells a second request from
    // the first.
    if (!job || stopping)
        return false;
    job->stop();
    stopping = true;
    return true;
}

void BulkTrashRun::forget()
{
    // The job is only asked to stop, not waited for: finish() still arrives through its post, and
    // the forgotten flag then makes it hand out an empty step and skip the notice.
    if (job) {
        job->stop();
        forgotten = true;
    }
    step.clear();
}

void BulkTrashRun::reached(int index)
{
    at = qMax(at, index);
    if (!stopping)
        emit progressTextChanged(progressText());
}

void BulkTrashRun::decided(const QList<BulkFileResult> &results)
{
    for (const BulkFileResult &result : results) {
        // Left out of done, so that finish() can count these files as not reached.
        if (result.outcome == BulkFileOutcome::NotReached)
            continue;
        count(result);
        ++done;
    }
    flips.flipNowAndThen(true);
    if (!stopping)
        emit progressTextChanged(progressText());
}

void BulkTrashRun::count(const BulkFileResult &result)
{
    const QPersistentModelIndex &handle = rows.at(result.index);
    switch (result.outcome) {
    case BulkFileOutcome::Moved:
        // The model or the row may have gone since the file was taken; the file still counts as
        // moved in the tally.
        if (model && rowOf(handle) >= 0) {
            model->setInBin(rowOf(handle), true, result.freedBytes);
            flips.add(handle);
        }
        ++tally.moved;
        tally.movedBytes += result.freedBytes;
        // Without a known place in the bin the file cannot be brought back, so it does not join
        // the undo step.
        if (!result.binned.pathInBin.isEmpty())
            step << TrashedRow{handle, result.binned};
        break;
    case BulkFileOutcome::Changed:
        ++tally.leftAlone;
        break;
    case BulkFileOutcome::Failed:
        // Tested before the count goes up, so only the first failure leaves its path and reason.
        if (tally.failed == 0) {
            tally.firstFailed = files.at(result.index).entry.path;
            tally.firstFailedWhy = result.whyNot;
        }
        ++tally.failed;
        break;
    case BulkFileOutcome::KeptChanged:
        ++tally.leftAlone;
        ++tally.keptChanged;
        break;
    case BulkFileOutcome::NotSameContent:
        ++tally.notSameContent;
        break;
    case BulkFileOutcome::NotReached:
        break;
    }
}

void BulkTrashRun::finish()
{
    // The work posts finish() as its last act, so little is left to wait for here. From this point
    // isRunning() is false, also for whoever receives ended().
    job.reset();
    flips.flip(true);
    // Must come before held is cleared, or the rows would stay held.
    holdRows(false);
    // Whatever got no outcome was not reached: 10 rows with 7 done leave 3.
    tally.notReached = int(rows.size()) - done;
    files.clear();
    kept.clear();
    rows.clear();
    held.clear();
    // A move that sent nothing is no step to take back.
    const QList<TrashedRow> sent = forgotten ? QList<TrashedRow>() : std::exchange(step, {});
    step.clear();
    const bool untold = forgotten;
    emit ended(sent);
    // Forgotten as the window closes: nobody is left to read it.
    if (!untold)
        tellBulkTrashEnd(tally);
}

void BulkTrashRun::holdRows(bool hold)
{
    if (model)
        model->setRowsHeld(rowsOf(held), hold);
}

QString BulkTrashRun::progressText() const
{
    // Results come a batch at a time, while reached() comes file by file. With done at 1 and files
    // 1 and 2 in a batch, reaching file 2 shows 2; once the batch is decided, done is 3 and takes
    // over.
    return bulkTrashProgress(qMax(at, done), int(rows.size()));
}
