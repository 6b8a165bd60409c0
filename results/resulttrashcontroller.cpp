#include "resulttrashcontroller.h"

#include "bulktrashrun.h"
#include "progresstext.h"
#include "recyclebin.h"
#include "resultsmodel.h"
#include "rowtrashqueue.h"
#include "trashnotices.h"
#include "trashundosteps.h"

#include <QAction>
#include <QKeySequence>

#include <utility>

namespace {

const QString undoActionText = QStringLiteral("撤销上次移入回收站");

} // namespace

ResultTrashController::ResultTrashController(ResultsModel *model, QObject *parent)
    : QObject(parent)
    , model(model)
    , bulkAction(new QAction(QStringLiteral("将所有未锁定的文件移入回收站"), this))
    , undo(new QAction(undoActionText, this))
    , undoSteps(std::make_unique<TrashUndoSteps>(model, nullptr))
    , bulk(std::make_unique<BulkTrashRun>(model, nullptr))
    , rowMoves(std::make_unique<RowTrashQueue>(model, nullptr))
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
                tellHeldRowLock();
            },
            Qt::QueuedConnection);
    });
    connect(rowMoves.get(), &RowTrashQueue::fileWent, this, &ResultTrashController::rowFileWent);
    connect(rowMoves.get(), &RowTrashQueue::queueChanged, this, [this] {
        updateBusy();
        updateActions();
    });
    connect(bulk.get(), &BulkTrashRun::progressTextChanged, this,
            &ResultTrashController::progressTextChanged);
    connect(bulk.get(), &BulkTrashRun::ended, this, &ResultTrashController::bulkEnded);
    connect(undoSteps.get(), &TrashUndoSteps::progressTextChanged, this,
            &ResultTrashController::progressTextChanged);
    connect(undoSteps.get(), &TrashUndoSteps::ended, this, &ResultTrashController::undoEnded);
    updateActions();
}

ResultTrashController::~ResultTrashController()
{
    // Each waits for its file in progress, and posts nothing more.
    bulk.reset();
    undoSteps.reset();
    rowMoves.reset();
}

void ResultTrashController::trashRow(int row)
{
    if (!hasTable() || row < 0 || row >= model->rowCount())
        return;
    // Its group's copies are being looked at and moved: the move decides.
    if (model->isHeld(row)) {
        tellHeldRowTrash();
        return;
    }
    rowMoves->push(row);
    if (job == Job::None)
        emit progressTextChanged(rowTrashWaitText());
    updateBusy();
    updateActions();
}

// A move beside a running one joins what that one leaves to take back.
void ResultTrashController::rowFileWent(const TrashedRow &trashed)
{
    if (job == Job::Bulk)
        bulk->addToStep(trashed);
    else if (job == Job::Undo)
        undoSteps->addToStep(trashed);
    else
        undoSteps->push({trashed});
}

void ResultTrashController::setSearchActive(bool active)
{
    searchActive = active;
    updateActions();
}

void ResultTrashController::forget()
{
    bulk->forget();
    rowMoves->dropWaiting();
    rowMoves->forgetAll();
    undoSteps->forget();
    note.clear();
    updateActions();
}

bool ResultTrashController::isBusy() const
{
    return job != Job::None || !rowMoves->isEmpty();
}

void ResultTrashController::stop()
{
    rowMoves->dropWaiting();
    if (bulk->stop() || undoSteps->stop())
        emit progressTextChanged(stoppingText());
}

bool ResultTrashController::canUndo() const
{
    return canRestoreFromRecycleBin() && !searchActive && !isBusy() && !undoSteps->isEmpty();
}

bool ResultTrashController::canStartJob() const
{
    return hasTable() && !searchActive && !isBusy();
}

void ResultTrashController::trashUnlocked()
{
    if (!canStartJob() || !bulk->confirm())
        return;
    // The box ran an event loop: a search may have started, or the table
    // gone, in the meantime.
    if (!canStartJob())
        return;
    bulk->takeRows();
    setJob(Job::Bulk);
    bulk->start();
}

void ResultTrashController::bulkEnded(const QList<TrashedRow> &step)
{
    undoSteps->push(step);
    setJob(Job::None);
}

void ResultTrashController::undoLastTrash()
{
    if (!canUndo())
        return;
    undoSteps->takeLastStep();
    setJob(Job::Undo);
    undoSteps->start();
}

void ResultTrashController::undoEnded(const QString &closing)
{
    // Set before the end is told, for the bar to show.
    note = closing;
    setJob(Job::None);
}

void ResultTrashController::setJob(Job next)
{
    job = next;
    if (next != Job::None)
        note.clear();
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
    undo->setText(undoSteps->isEmpty() ? undoActionText : undoStepText(undoSteps->lastStepFiles()));
    // Why it is off, when that is why; otherwise the tip is the text.
    const QString why = undoSteps->isEmpty() ? QStringLiteral("没有可撤销的操作") : QString();
    undo->setToolTip(why);
    undo->setStatusTip(why);
    undo->setWhatsThis(why);
}
