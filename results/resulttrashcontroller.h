#ifndef RESULTTRASHCONTROLLER_H
#define RESULTTRASHCONTROLLER_H

#include "trashundo.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class BulkTrashRun;
class QAction;
class ResultsModel;
class RowTrashQueue;
class TrashUndoSteps;

// Every move of result files to the bin, and the taking back of them step
// after step: a row's trash button (RowTrashQueue),
// "将所有未锁定的文件移入回收站" (BulkTrashRun) and "撤销上次移入回收站"
// (TrashUndoSteps). Each button press and each bulk move is one step; undo
// takes back the last one, then the one before, up to 100. The window puts
// the two actions into the path cell's menu and itself (Ctrl+Z), says when a
// search is active, shows the progress text while busy and lets "终止" stop.
// The files are looked at and moved on threads of their own (BinJob): a
// slow disk holds them, never the window. One bulk move or undo runs at a
// time; trash button presses may go beside it.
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

    bool canStartJob() const;
    void setJob(Job running);
    void rowFileWent(const TrashedRow &trashed);
    void bulkEnded(const QList<TrashedRow> &step);
    void undoEnded(const QString &closing);
    void updateBusy();
    void updateActions();

    // Whether the rows are still there to act on.
    bool hasTable() const { return !model.isNull(); }

    QPointer<ResultsModel> model;
    QAction *bulkAction = nullptr;
    QAction *undo = nullptr;
    std::unique_ptr<TrashUndoSteps> undoSteps;
    std::unique_ptr<BulkTrashRun> bulk;
    std::unique_ptr<RowTrashQueue> rowMoves;
    Job job = Job::None;
    bool searchActive = false;
    bool busyTold = false;
    bool lockNoticeDue = false;
    QString note;
};

#endif
