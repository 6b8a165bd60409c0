#include "resulttrashcontroller.h"

#include "notice.h"
#include "recyclebin.h"
#include "resultsmodel.h"
#include "slicedrun.h"

#include <QAction>
#include <QKeySequence>
#include <QMessageBox>

#include <algorithm>
#include <chrono>
#include <utility>

namespace {

const QString noticeTitle = QStringLiteral("温馨提示");
const QString undoActionText = QStringLiteral("撤销上次移入回收站");

// How often a running move hides the rows of the files that went: each
// change lays the table out again, so they go in batches, often enough to
// be seen going.
const int flipIntervalMsecs = 100;
const int flipRowsAtMost = 150;

// The moves that can be taken back, the oldest forgotten first.
const int undoStepsAtMost = 100;

// Files of a bulk move sent to the bin together, their records made durable
// with one flush: a flush costs about what one file's own would.
const int bulkSendsAtMost = 32;
// How long a slice waits for a batch on its way before the window's turn.
const int sendWaitMsecs = 2;

int rowOf(const QPersistentModelIndex &handle)
{
    return handle.isValid() ? handle.row() : -1;
}

} // namespace

ResultTrashController::ResultTrashController(ResultsModel *model, QObject *parent)
    : QObject(parent)
    , model(model)
    , bulkAction(new QAction(QStringLiteral("将所有未锁定的文件移入回收站"), this))
    , undo(new QAction(undoActionText, this))
    , run(new SlicedRun(this))
{
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    // Queued: a pick from the menu runs once the menu has closed.
    connect(bulkAction, &QAction::triggered, this, &ResultTrashController::trashUnlocked,
            Qt::QueuedConnection);
    connect(undo, &QAction::triggered, this, &ResultTrashController::undoLastTrash,
            Qt::QueuedConnection);
    connect(run, &SlicedRun::progressed, this, [this](int done, int count) {
        if (sinceFlip.elapsed() >= flipIntervalMsecs || rowsToFlip.size() >= flipRowsAtMost)
            flipRows();
        // A bulk move's last step is the wait for its last files.
        emit progressTextChanged(job == Job::Bulk
                                     ? bulkTrashProgress(qMin(done, count - 1), count - 1)
                                     : undoProgress(done, count));
    });
    updateActions();
}

void ResultTrashController::trashRow(int row)
{
    if (!hasTable() || row < 0 || row >= model->rowCount() || isTakenByBulk(row))
        return;
    const RowTrashResult result = trashResultRow(*model, row);
    if (result.outcome != RowTrashOutcome::Moved)
        return;
    // A move during a running one joins what that one leaves to take back.
    keepForUndo(result, row);
    if (!isBusy()) {
        pushUndoStep(building);
        building.clear();
    }
    updateActions();
}

void ResultTrashController::setSearchActive(bool active)
{
    searchActive = active;
    updateActions();
}

void ResultTrashController::forget()
{
    if (isBusy()) {
        run->stop();
        jobForgotten = true;
    }
    undoSteps.clear();
    building.clear();
    note.clear();
    updateActions();
}

bool ResultTrashController::isBusy() const
{
    return job != Job::None;
}

void ResultTrashController::stop()
{
    run->stop();
}

bool ResultTrashController::canUndo() const
{
    return canRestoreFromRecycleBin() && !searchActive && !isBusy() && !undoSteps.isEmpty();
}

void ResultTrashController::trashUnlocked()
{
    if (!hasTable() || searchActive || isBusy())
        return;
    const QList<int> rows = rowsForBulkTrash(*model);
    if (rows.isEmpty()) {
        showNotice(noticeTitle, QStringLiteral("没有可移入回收站的未锁定文件"),
                   QStringLiteral("information"));
        return;
    }
    qint64 bytes = 0;
    for (const int row : rows)
        bytes += qMax<qint64>(0, model->entry(row).size);
    const bool sameNameOnly = model->sameNameOnly();
    if (showNotice(noticeTitle, bulkTrashQuestion(int(rows.size()), bytes, sameNameOnly),
                   QStringLiteral("question"))
        != QMessageBox::Yes)
        return;
    // The box ran an event loop: a search may have started, or the table
    // gone, in the meantime.
    if (!hasTable() || searchActive || isBusy())
        return;

    bulkTally = BulkTrashTally();
    // Handles, since a row trashed meanwhile by its button must not shift them.
    bulkPlan = BulkTrashPlan(model, groupsForBulkTrash(*model), sameNameOnly);
    building.clear();
    setJob(Job::Bulk);
    run->start(
        bulkPlan.count() + 1, [this](int index) { trashBulkRow(index); },
        [this](int done, bool stopped) { finishBulk(done, stopped); });
}

void ResultTrashController::trashBulkRow(int index)
{
    takeSentRows(0);
    // The step after the last row: what is left goes, and the move ends
    // once it has.
    if (index == bulkPlan.count()) {
        startSendingRows();
        if (!takeSentRows(sendWaitMsecs) || !bulkSends.isEmpty())
            run->repeatStep();
        return;
    }
    const int row = rowOf(bulkPlan.row(index));
    if (!hasTable() || row < 0)
        return;
    if (bulkSends.size() >= bulkSendsAtMost) {
        startSendingRows();
        // The batch before is still on its way: wait for it a slice at a time.
        if (bulkSends.size() >= bulkSendsAtMost) {
            if (!takeSentRows(sendWaitMsecs)) {
                run->repeatStep();
                return;
            }
            startSendingRows();
        }
    }
    switch (bulkPlan.verdict(index, SlicedRun::sliceBudgetMsecs())) {
    case BulkTrashPlan::Verdict::NotYet:
        run->repeatStep();
        return;
    case BulkTrashPlan::Verdict::KeptChanged:
        ++bulkTally.leftAlone;
        ++bulkTally.keptChanged;
        return;
    case BulkTrashPlan::Verdict::NotSameContent:
        ++bulkTally.notSameContent;
        return;
    case BulkTrashPlan::Verdict::Send:
        break;
    }
    bulkSends << PendingSend{QPersistentModelIndex(model->index(row, 0)), model->entry(row)};
}

// Whether the running bulk move has taken the row to send it: it is the
// move's, which may be renaming it on its thread this very moment.
bool ResultTrashController::isTakenByBulk(int row) const
{
    const auto holds = [row](const QList<PendingSend> &sends) {
        return std::any_of(sends.begin(), sends.end(),
                           [row](const PendingSend &send) { return rowOf(send.row) == row; });
    };
    return holds(bulkSends) || holds(bulkFlying);
}

// A batch goes on a thread of its own: making its records durable waits for
// the disk, which would stall the window.
void ResultTrashController::startSendingRows()
{
    if (bulkSending.valid() || bulkSends.isEmpty())
        return;
    bulkFlying = std::exchange(bulkSends, {});
    QList<DupEntry> entries;
    for (const PendingSend &send : std::as_const(bulkFlying))
        entries << send.entry;
    bulkSending = std::async(std::launch::async, [entries] {
        // Only the very copy the search compared goes.
        return sendEntriesToBin(entries);
    });
}

bool ResultTrashController::takeSentRows(int waitMsecs)
{
    if (!bulkSending.valid())
        return true;
    if (waitMsecs < 0)
        bulkSending.wait();
    else if (bulkSending.wait_for(std::chrono::milliseconds(waitMsecs))
             != std::future_status::ready)
        return false;
    const QList<RowTrashResult> sent = bulkSending.get();
    const QList<PendingSend> sends = std::exchange(bulkFlying, {});
    for (qsizetype i = 0; i < sends.size(); ++i) {
        const RowTrashResult &result = sent.at(i);
        const DupEntry &entry = sends.at(i).entry;
        const int row = rowOf(sends.at(i).row);
        if (rowGoesAfter(result.outcome) && hasTable() && row >= 0) {
            model->setInBin(row, result.outcome == RowTrashOutcome::Moved);
            flipRow(sends.at(i).row);
        }
        if (result.outcome == RowTrashOutcome::Moved) {
            ++bulkTally.moved;
            bulkTally.movedBytes += entry.size;
            if (!result.binned.pathInBin.isEmpty())
                building << TrashedRow{sends.at(i).row, result.binned};
        } else if (result.outcome == RowTrashOutcome::Changed) {
            ++bulkTally.leftAlone;
        } else {
            if (bulkTally.failed == 0)
                bulkTally.firstFailed = entry.path;
            ++bulkTally.failed;
        }
    }
    return true;
}

void ResultTrashController::finishBulk(int done, bool stopped)
{
    // "终止" ends after the rows already taken: the batch on its way ends,
    // then the one being filled goes.
    takeSentRows(-1);
    startSendingRows();
    takeSentRows(-1);
    flipRows();
    bulkTally.notReached = stopped ? bulkPlan.count() - qMin(done, bulkPlan.count()) : 0;
    bulkPlan = BulkTrashPlan();
    // A move that sent nothing is no step to take back.
    if (!jobForgotten)
        pushUndoStep(building);
    building.clear();
    const bool forgotten = jobForgotten;
    setJob(Job::None);
    // Forgotten as the window closes: nobody is left to read it.
    if (forgotten)
        return;
    showNotice(noticeTitle, bulkTrashSummary(bulkTally),
               bulkTally.failed == 0 ? QStringLiteral("success") : QStringLiteral("fail"));
}

void ResultTrashController::undoLastTrash()
{
    if (!canUndo())
        return;
    undoRows = undoSteps.takeLast();
    undoTally = UndoTally();
    building.clear();
    setJob(Job::Undo);
    run->start(
        int(undoRows.size()), [this](int index) { restoreRow(undoRows.at(index)); },
        [this](int done, bool stopped) { finishUndo(done, stopped); });
}

void ResultTrashController::restoreRow(const TrashedRow &trashed)
{
    switch (restoreTrashedFile(trashed)) {
    case RestoreOutcome::Restored:
        ++undoTally.restored;
        flipRow(trashed.row);
        break;
    case RestoreOutcome::PlaceTaken:
        // Still in the bin: the user may free its place and try again.
        ++undoTally.placeTaken;
        building << trashed;
        break;
    case RestoreOutcome::Failed:
        ++undoTally.failed;
        building << trashed;
        break;
    case RestoreOutcome::NotInBin:
    case RestoreOutcome::RecordMismatch:
        ++undoTally.lost;
        break;
    }
}

void ResultTrashController::finishUndo(int done, bool stopped)
{
    flipRows();
    if (stopped) {
        undoTally.notReached = int(undoRows.size()) - done;
        building += undoRows.mid(done);
    }
    undoRows.clear();
    // What stayed in the bin is the next step to take back, once its place
    // is free again.
    if (!jobForgotten)
        pushUndoStep(building);
    building.clear();
    const bool forgotten = jobForgotten;
    const bool allBack = undoTally.placeTaken == 0 && undoTally.failed == 0 && undoTally.lost == 0
        && undoTally.notReached == 0;
    // Set before the end is told, for the bar to show; a box only when there
    // is a why to tell.
    if (allBack && !forgotten)
        note = undoneInFullNote(undoTally.restored);
    setJob(Job::None);
    if (forgotten || allBack)
        return;
    showNotice(noticeTitle, undoSummary(undoTally), QStringLiteral("information"));
}

void ResultTrashController::pushUndoStep(const QList<TrashedRow> &step)
{
    // Where nothing can come back, there is no step to offer.
    if (step.isEmpty() || !canRestoreFromRecycleBin())
        return;
    undoSteps << step;
    while (undoSteps.size() > undoStepsAtMost)
        undoSteps.removeFirst();
}

void ResultTrashController::keepForUndo(const RowTrashResult &result, int row)
{
    if (!result.binned.pathInBin.isEmpty())
        building << TrashedRow{QPersistentModelIndex(model->index(row, 0)), result.binned};
}

void ResultTrashController::flipRow(const QPersistentModelIndex &row)
{
    rowsToFlip << row;
}

// A move hides its rows, a taking back shows them.
void ResultTrashController::flipRows()
{
    QList<int> rows;
    for (const QPersistentModelIndex &handle : std::as_const(rowsToFlip)) {
        if (const int row = rowOf(handle); row >= 0)
            rows << row;
    }
    rowsToFlip.clear();
    if (hasTable())
        model->setRowsHidden(rows, job == Job::Bulk);
    sinceFlip.start();
}

void ResultTrashController::setJob(Job running)
{
    job = running;
    if (running != Job::None)
        note.clear();
    rowsToFlip.clear();
    sinceFlip.start();
    if (running != Job::None)
        jobForgotten = false;
    updateActions();
    emit busyChanged(running != Job::None);
}

void ResultTrashController::updateActions()
{
    bulkAction->setEnabled(!searchActive && !isBusy());
    undo->setEnabled(canUndo());
    undo->setText(undoSteps.isEmpty() ? undoActionText
                                      : undoStepText(int(undoSteps.last().size())));
    // Why it is off, when that is why; otherwise the tip is the text.
    const QString why = undoSteps.isEmpty() ? QStringLiteral("没有可撤销的操作") : QString();
    undo->setToolTip(why);
    undo->setStatusTip(why);
    undo->setWhatsThis(why);
}
