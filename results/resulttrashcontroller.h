#ifndef RESULTTRASHCONTROLLER_H
#define RESULTTRASHCONTROLLER_H

#include "bulktrash.h"
#include "bulktrashplan.h"
#include "dupentry.h"
#include "resultactions.h"
#include "trashundo.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <future>

class QAction;
class ResultsModel;
class SlicedRun;

// Every move of result files to the bin, and the taking back of them step
// after step: a row's trash button, "将所有未锁定的文件移入回收站" and
// "撤销上次移入回收站". Each button press and each bulk move is one step; undo
// takes back the last one, then the one before, up to 100. The window puts
// the two actions into the path cell's menu and itself (Ctrl+Z), says when a
// search is active, shows the progress text while busy and lets "终止" stop.
class ResultTrashController : public QObject
{
    Q_OBJECT

public:
    ResultTrashController(ResultsModel *model, QObject *parent);

    QAction *bulkTrashAction() const { return bulkAction; }
    QAction *undoAction() const { return undo; }
    QList<QAction *> menuActions() const { return {bulkAction, undo}; }

    // The trash button of a row: the file to the bin, the row hidden once it
    // went; a failed move is told. The move becomes the next step to take back.
    // A row a running bulk move has taken is left to that move.
    void trashRow(int row);
    // Both actions are off while a search runs or its rows still go in.
    void setSearchActive(bool active);
    // The rows are about to go ("清空", a new search, the window closing):
    // no step can be taken back any more, and a move still running stops
    // without its closing notice.
    void forget();
    bool isBusy() const;
    // "终止": ends a running move or undo after the current file.
    void stop();
    bool canUndo() const;
    // What the bar adds to the summary after the job just ended, when any:
    // an undo that brought back every file says so there, not in a box.
    QString closingNote() const { return note; }

    void trashUnlocked();
    void undoLastTrash();

signals:
    void busyChanged(bool busy);
    void progressTextChanged(const QString &text);

private:
    enum class Job { None, Bulk, Undo };

    void updateActions();
    void setJob(Job running);
    void keepForUndo(const RowTrashResult &result, int row);
    void pushUndoStep(const QList<TrashedRow> &step);
    void trashBulkRow(int index);
    bool isTakenByBulk(int row) const;
    void startSendingRows();
    // What a batch on its way did, once it is done (waitMsecs < 0: waits
    // for it); false while it still goes.
    bool takeSentRows(int waitMsecs);
    void finishBulk(int done, bool stopped);
    void restoreRow(const TrashedRow &trashed);
    void finishUndo(int done, bool stopped);
    void flipRow(const QPersistentModelIndex &row);
    void flipRows();

    // Whether the rows are still there to act on.
    bool hasTable() const { return !model.isNull(); }

    QPointer<ResultsModel> model;
    QAction *bulkAction = nullptr;
    QAction *undo = nullptr;
    SlicedRun *run = nullptr;
    // What each move sent to the bin, the last one last, to be taken back.
    QList<QList<TrashedRow>> undoSteps;
    // What the running move or undo leaves to be taken back.
    QList<TrashedRow> building;
    bool searchActive = false;

    Job job = Job::None;
    // forget() came while the job ran: what it did cannot be taken back.
    bool jobForgotten = false;
    BulkTrashPlan bulkPlan;
    // Rows of the running bulk move to go in the next batch, and those of
    // the batch on its way.
    struct PendingSend
    {
        QPersistentModelIndex row;
        DupEntry entry;
    };
    QList<PendingSend> bulkSends;
    QList<PendingSend> bulkFlying;
    std::future<QList<RowTrashResult>> bulkSending;
    BulkTrashTally bulkTally;
    QList<TrashedRow> undoRows;
    UndoTally undoTally;
    QString note;
    // Rows whose files went or came back, hidden or shown a batch at a time:
    // each change makes the table lay out again.
    QList<QPersistentModelIndex> rowsToFlip;
    QElapsedTimer sinceFlip;
};

#endif
