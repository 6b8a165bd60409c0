#ifndef RESULTTRASHCONTROLLER_H
#define RESULTTRASHCONTROLLER_H

#include "binjob.h"
#include "bulktrash.h"
#include "bulktrashmove.h"
#include "dupentry.h"
#include "resultactions.h"
#include "trashundo.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStringList>

#include <list>
#include <memory>

class QAction;
class ResultsModel;

// Every move of result files to the bin, and the taking back of them step
// after step: a row's trash button, "将所有未锁定的文件移入回收站" and
// "撤销上次移入回收站". Each button press and each bulk move is one step; undo
// takes back the last one, then the one before, up to 100. The window puts
// the two actions into the path cell's menu and itself (Ctrl+Z), says when a
// search is active, shows the progress text while busy and lets "终止" stop.
// The files are looked at and moved on threads of their own (BinJob): a
// slow disk holds them, never the window.
class ResultTrashController : public QObject
{
    Q_OBJECT

public:
    ResultTrashController(ResultsModel *model, QObject *parent);
    // A move or undo still running ends after the file in progress, and is
    // waited for.
    ~ResultTrashController() override;

    QAction *bulkTrashAction() const { return bulkAction; }
    QAction *undoAction() const { return undo; }
    QList<QAction *> menuActions() const { return {bulkAction, undo}; }

    // The trash button of a row: the file to the bin, the row hidden once it
    // went; a failed move is told. The move becomes the next step to take back.
    // A row a running move works on is refused, and the user told why.
    void trashRow(int row);
    // Both actions are off while a search runs or its rows still go in.
    void setSearchActive(bool active);
    // The rows are about to go ("清空", a new search, the window closing):
    // no step can be taken back any more, and a move still running stops
    // after the file in progress, without its closing notice.
    void forget();
    bool isBusy() const;
    // "终止": ends a running move or undo after the file in progress; the
    // bar says "正在停止…" until it has. Trash button presses still waiting
    // for their turn are dropped.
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

    // One row's trash button press on its way, or waiting for the one before.
    struct RowMove
    {
        int id = 0;
        QPersistentModelIndex row;
        DupEntry entry;
        bool forgotten = false;
        std::unique_ptr<BinJob> job;
    };

    void updateActions();
    void updateBusy();
    void setJob(Job running);
    void pushUndoStep(const QList<TrashedRow> &step);
    void startNextRowMove();
    void dropWaitingRowMoves();
    void rowMoveEnded(int id, const RowTrashResult &result);
    void bulkReached(int index);
    void bulkDecided(const QList<BulkFileResult> &results);
    void finishBulk();
    void undoRestored(int index, RestoreOutcome outcome);
    void finishUndo(bool stopped);
    void holdRows(const QList<QPersistentModelIndex> &rows, bool hold);
    void flipRow(const QPersistentModelIndex &row);
    void flipRowsNowAndThen();
    void flipRows();

    // Whether the rows are still there to act on.
    bool hasTable() const { return !model.isNull(); }

    QPointer<ResultsModel> model;
    QAction *bulkAction = nullptr;
    QAction *undo = nullptr;
    // What each move sent to the bin, the last one last, to be taken back.
    QList<QList<TrashedRow>> undoSteps;
    // What the running move or undo leaves to be taken back.
    QList<TrashedRow> building;
    bool searchActive = false;
    bool busyTold = false;
    bool lockNoticeDue = false;

    Job job = Job::None;
    std::unique_ptr<BinJob> running;
    bool stopping = false;
    // forget() came while the job ran: what it did cannot be taken back.
    bool jobForgotten = false;

    std::list<RowMove> rowMoves;
    int lastRowMoveId = 0;

    // The running bulk move: per file its row and entry, in the move's order,
    // and the rows of their groups, whose locks wait for its end.
    QList<QPersistentModelIndex> bulkRows;
    QList<DupEntry> bulkEntries;
    QList<QPersistentModelIndex> bulkHeld;
    int bulkDone = 0;
    int bulkAt = 0;
    BulkTrashTally bulkTally;

    QList<TrashedRow> undoRows;
    int undoDone = 0;
    UndoTally undoTally;
    QString note;
    // Rows whose files went or came back, hidden or shown a batch at a time:
    // each change makes the table lay out again.
    QList<QPersistentModelIndex> rowsToFlip;
    QElapsedTimer sinceFlip;
};

#endif
