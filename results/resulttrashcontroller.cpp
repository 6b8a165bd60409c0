#include "resulttrashcontroller.h"

#include "notice.h"
#include "pathform.h"
#include "progresstext.h"
#include "recyclebin.h"
#include "resultsmodel.h"

#include <QAction>
#include <QKeySequence>
#include <QMessageBox>

#include <algorithm>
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

int rowOf(const QPersistentModelIndex &handle)
{
    return handle.isValid() ? handle.row() : -1;
}

QList<int> rowsOf(const QList<QPersistentModelIndex> &handles)
{
    QList<int> rows;
    for (const QPersistentModelIndex &handle : handles) {
        if (const int row = rowOf(handle); row >= 0)
            rows << row;
    }
    return rows;
}

} // namespace

ResultTrashController::ResultTrashController(ResultsModel *model, QObject *parent)
    : QObject(parent)
    , model(model)
    , bulkAction(new QAction(QStringLiteral("将所有未锁定的文件移入回收站"), this))
    , undo(new QAction(undoActionText, this))
{
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    // Queued: a pick from the menu runs once the menu has closed.
    connect(bulkAction, &QAction::triggered, this, &ResultTrashController::trashUnlocked,
            Qt::QueuedConnection);
    connect(undo, &QAction::triggered, this, &ResultTrashController::undoLastTrash,
            Qt::QueuedConnection);
    // Queued: told once the click or the rule that asked has returned.
    connect(model, &ResultsModel::heldLockRefused, this, [this] {
        if (std::exchange(lockNoticeDue, true))
            return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                lockNoticeDue = false;
                showNotice(noticeTitle, heldRowLockText(), QStringLiteral("information"));
            },
            Qt::QueuedConnection);
    });
    updateActions();
}

ResultTrashController::~ResultTrashController()
{
    // Each waits for its file in progress, and posts nothing more.
    running.reset();
    rowMoves.clear();
}

void ResultTrashController::trashRow(int row)
{
    if (!hasTable() || row < 0 || row >= model->rowCount())
        return;
    // Its group's copies are being looked at and moved: the move decides.
    if (model->isHeld(row)) {
        showNotice(noticeTitle, heldRowTrashText(), QStringLiteral("information"));
        return;
    }
    RowMove &move = rowMoves.emplace_back();
    move.id = ++lastRowMoveId;
    move.row = QPersistentModelIndex(model->index(row, 0));
    move.entry = model->entry(row);
    model->setRowsHeld({row}, true);
    startNextRowMove();
    if (job == Job::None)
        emit progressTextChanged(rowTrashWaitText());
    updateBusy();
    updateActions();
}

// One press after the other, in the order pressed: each is a step of its
// own, taken back in that order.
void ResultTrashController::startNextRowMove()
{
    if (rowMoves.empty() || rowMoves.front().job)
        return;
    RowMove &move = rowMoves.front();
    const int id = move.id;
    const DupEntry entry = move.entry;
    move.job = std::make_unique<BinJob>(this, [this, id, entry](const BinJob::Link &link) {
        // Only the very copy the search compared goes.
        const RowTrashResult result = sendEntryToBin(entry);
        link.post([this, id, result] { rowMoveEnded(id, result); });
    });
}

// Presses whose turn has not come stay undone: their files stay, and their
// rows are the user's again.
void ResultTrashController::dropWaitingRowMoves()
{
    for (auto move = rowMoves.begin(); move != rowMoves.end();) {
        if (move->job) {
            ++move;
            continue;
        }
        if (hasTable() && rowOf(move->row) >= 0)
            model->setRowsHeld({rowOf(move->row)}, false);
        move = rowMoves.erase(move);
    }
    updateBusy();
    updateActions();
}

void ResultTrashController::rowMoveEnded(int id, const RowTrashResult &result)
{
    const auto move = std::find_if(rowMoves.begin(), rowMoves.end(),
                                   [id](const RowMove &each) { return each.id == id; });
    if (move == rowMoves.end())
        return;
    const QPersistentModelIndex handle = move->row;
    const QString path = move->entry.path;
    const bool forgotten = move->forgotten;
    rowMoves.erase(move);
    startNextRowMove();
    const int row = rowOf(handle);
    if (hasTable() && row >= 0) {
        model->setRowsHeld({row}, false);
        if (rowGoesAfter(result.outcome)) {
            model->setInBin(row, result.outcome == RowTrashOutcome::Moved, result.freedBytes);
            model->setRowHidden(row, true);
        }
    }
    if (result.outcome == RowTrashOutcome::Moved && !forgotten
        && !result.binned.pathInBin.isEmpty()) {
        // A move during a running one joins what that one leaves to take back.
        const TrashedRow trashed{handle, result.binned};
        if (job != Job::None)
            building << trashed;
        else
            pushUndoStep({trashed});
    }
    updateBusy();
    updateActions();
    if (forgotten)
        return;
    if (result.outcome == RowTrashOutcome::Failed)
        showNotice(noticeTitle, binMoveFailedText(path, result.whyNot), QStringLiteral("fail"));
    else if (result.outcome == RowTrashOutcome::Changed)
        showNotice(noticeTitle,
                   QStringLiteral("文件在查找之后已更改或已不存在，未移入回收站：")
                       + shownPath(path),
                   QStringLiteral("information"));
}

void ResultTrashController::setSearchActive(bool active)
{
    searchActive = active;
    updateActions();
}

void ResultTrashController::forget()
{
    if (running) {
        running->stop();
        jobForgotten = true;
    }
    dropWaitingRowMoves();
    for (RowMove &move : rowMoves)
        move.forgotten = true;
    undoSteps.clear();
    building.clear();
    note.clear();
    updateActions();
}

bool ResultTrashController::isBusy() const
{
    return job != Job::None || !rowMoves.empty();
}

void ResultTrashController::stop()
{
    dropWaitingRowMoves();
    if (!running || stopping)
        return;
    running->stop();
    stopping = true;
    emit progressTextChanged(stoppingText());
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

    // Copies of the rows as they are now: the move reads nothing of the
    // table. Handles, since a row trashed meanwhile must not shift them.
    QList<BulkMoveFile> files;
    QList<QList<DupEntry>> kept;
    bulkRows.clear();
    bulkEntries.clear();
    bulkHeld.clear();
    for (const BulkTrashGroup &group : groupsForBulkTrash(*model)) {
        QList<DupEntry> keptEntries;
        for (const int row : group.kept) {
            keptEntries << model->entry(row);
            bulkHeld << QPersistentModelIndex(model->index(row, 0));
        }
        for (const int row : group.sent) {
            files << BulkMoveFile{model->entry(row), int(kept.size())};
            bulkRows << QPersistentModelIndex(model->index(row, 0));
            bulkEntries << model->entry(row);
            bulkHeld << bulkRows.last();
        }
        kept << keptEntries;
    }
    holdRows(bulkHeld, true);
    bulkTally = BulkTrashTally();
    bulkDone = 0;
    bulkAt = 0;
    building.clear();
    setJob(Job::Bulk);
    running =
        std::make_unique<BinJob>(this, [this, files, kept, sameNameOnly](const BinJob::Link &link) {
            BulkMoveCalls calls;
            calls.stopRequested = [&link] { return link.stopRequested(); };
            calls.reached = [this, &link](int index) {
                link.post([this, index] { bulkReached(index); });
            };
            calls.decided = [this, &link](const QList<BulkFileResult> &results) {
                link.post([this, results] { bulkDecided(results); });
            };
            runBulkMove(files, kept, sameNameOnly, calls);
            link.post([this] { finishBulk(); });
        });
    emit progressTextChanged(bulkTrashProgress(0, int(bulkRows.size())));
}

void ResultTrashController::bulkReached(int index)
{
    bulkAt = qMax(bulkAt, index);
    if (!stopping)
        emit progressTextChanged(bulkTrashProgress(qMax(bulkAt, bulkDone), int(bulkRows.size())));
}

void ResultTrashController::bulkDecided(const QList<BulkFileResult> &results)
{
    for (const BulkFileResult &result : results) {
        const QPersistentModelIndex &handle = bulkRows.at(result.index);
        const DupEntry &entry = bulkEntries.at(result.index);
        switch (result.outcome) {
        case BulkFileOutcome::Moved:
            if (hasTable() && rowOf(handle) >= 0) {
                model->setInBin(rowOf(handle), true, result.freedBytes);
                flipRow(handle);
            }
            ++bulkTally.moved;
            bulkTally.movedBytes += result.freedBytes;
            if (!result.binned.pathInBin.isEmpty())
                building << TrashedRow{handle, result.binned};
            break;
        case BulkFileOutcome::Changed:
            ++bulkTally.leftAlone;
            break;
        case BulkFileOutcome::Failed:
            if (bulkTally.failed == 0) {
                bulkTally.firstFailed = entry.path;
                bulkTally.firstFailedWhy = result.whyNot;
            }
            ++bulkTally.failed;
            break;
        case BulkFileOutcome::KeptChanged:
            ++bulkTally.leftAlone;
            ++bulkTally.keptChanged;
            break;
        case BulkFileOutcome::NotSameContent:
            ++bulkTally.notSameContent;
            break;
        case BulkFileOutcome::NotReached:
            continue;
        }
        ++bulkDone;
    }
    flipRowsNowAndThen();
    if (!stopping)
        emit progressTextChanged(bulkTrashProgress(qMax(bulkAt, bulkDone), int(bulkRows.size())));
}

void ResultTrashController::finishBulk()
{
    running.reset();
    flipRows();
    holdRows(bulkHeld, false);
    bulkTally.notReached = int(bulkRows.size()) - bulkDone;
    bulkRows.clear();
    bulkEntries.clear();
    bulkHeld.clear();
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
    undoDone = 0;
    building.clear();
    QList<BinnedFile> binned;
    for (const TrashedRow &trashed : std::as_const(undoRows))
        binned << trashed.binned;
    setJob(Job::Undo);
    running = std::make_unique<BinJob>(this, [this, binned](const BinJob::Link &link) {
        qsizetype index = 0;
        for (; index < binned.size() && !link.stopRequested(); ++index) {
            const RestoreOutcome outcome = restoreBinnedFile(binned.at(index));
            link.post([this, index, outcome] { undoRestored(int(index), outcome); });
        }
        const bool stopped = index < binned.size();
        link.post([this, stopped] { finishUndo(stopped); });
    });
    emit progressTextChanged(undoWaitText());
}

void ResultTrashController::undoRestored(int index, RestoreOutcome outcome)
{
    const TrashedRow &trashed = undoRows.at(index);
    switch (outcome) {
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
    ++undoDone;
    flipRowsNowAndThen();
    if (!stopping)
        emit progressTextChanged(undoProgress(undoDone, int(undoRows.size())));
}

void ResultTrashController::finishUndo(bool stopped)
{
    running.reset();
    flipRows();
    if (stopped) {
        undoTally.notReached = int(undoRows.size()) - undoDone;
        building += undoRows.mid(undoDone);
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

void ResultTrashController::holdRows(const QList<QPersistentModelIndex> &rows, bool hold)
{
    if (hasTable())
        model->setRowsHeld(rowsOf(rows), hold);
}

void ResultTrashController::flipRow(const QPersistentModelIndex &row)
{
    rowsToFlip << row;
}

void ResultTrashController::flipRowsNowAndThen()
{
    if (sinceFlip.elapsed() >= flipIntervalMsecs || rowsToFlip.size() >= flipRowsAtMost)
        flipRows();
}

// A move hides its rows, a taking back shows them.
void ResultTrashController::flipRows()
{
    const QList<int> rows = rowsOf(rowsToFlip);
    rowsToFlip.clear();
    if (hasTable())
        model->setRowsHidden(rows, job == Job::Bulk);
    sinceFlip.start();
}

void ResultTrashController::setJob(Job next)
{
    job = next;
    if (next != Job::None) {
        note.clear();
        jobForgotten = false;
    }
    stopping = false;
    rowsToFlip.clear();
    sinceFlip.start();
    updateBusy();
    updateActions();
}

void ResultTrashController::updateBusy()
{
    const bool busy = isBusy();
    if (busy == busyTold)
        return;
    busyTold = busy;
    emit busyChanged(busy);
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
