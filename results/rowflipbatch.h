#ifndef ROWFLIPBATCH_H
#define ROWFLIPBATCH_H

#include <QElapsedTimer>
#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>

class ResultsModel;

// Rows whose files went to the bin or came back, hidden or shown a batch at
// a time: each change makes the table lay out again, so a running move
// changes them often enough to be seen going, not once per file.
class RowFlipBatch
{
public:
    explicit RowFlipBatch(ResultsModel *model);

    // Forgets rows not yet flipped; the next batch is timed from now.
    void restart();
    void add(const QPersistentModelIndex &row) { rows << row; }
    // Flips the rows gathered when the batch is due.
    void flipNowAndThen(bool hide);
    void flip(bool hide);

private:
    QPointer<ResultsModel> model;
    QList<QPersistentModelIndex> rows;
    QElapsedTimer sinceFlip;
};

#endif
