#ifndef ROWTRASHQUEUE_H
#define ROWTRASHQUEUE_H

#include "binjob.h"
#include "dupentry.h"
#include "resultactions.h"
#include "trashundo.h"

#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>

#include <list>
#include <memory>

class ResultsModel;

// The presses of rows' trash buttons: each row's file goes to the bin on a
// thread of its own, one press after the other in the order pressed, and
// its row is hidden once it went; a failed move is told. A row waiting for
// its turn, or on its way, is held in the model.
class RowTrashQueue : public QObject
{
    Q_OBJECT

public:
    RowTrashQueue(ResultsModel *model, QObject *parent);
    // The move in progress ends with its file, and is waited for.
    ~RowTrashQueue() override;

    // The file of row, as it is now, joins the queue.
    void push(int row);
    // Presses whose turn has not come stay undone: their files stay, and
    // their rows are the user's again.
    void dropWaiting();
    // The rows are about to go: the move in progress ends untold, and what
    // it sends can no longer be taken back.
    void forgetAll();
    bool isEmpty() const { return moves.empty(); }

signals:
    // A file went, and its move can be taken back.
    void fileWent(const TrashedRow &trashed);
    // A press left the queue: moved, left alone or dropped.
    void queueChanged();

private:
    // One press on its way, or waiting for the one before.
    struct RowMove
    {
        int id = 0;
        QPersistentModelIndex row;
        DupEntry entry;
        bool forgotten = false;
        std::unique_ptr<BinJob> job;
    };

    void startNext();
    void moveEnded(int id, const RowTrashResult &result);

    QPointer<ResultsModel> model;
    std::list<RowMove> moves;
    int lastId = 0;
};

#endif
