#ifndef RESULTSBATCH_H
#define RESULTSBATCH_H

#include <QPersistentModelIndex>
#include <QPointer>

class ResultsView;

// Wrap the adding of one batch of rows in this: they go into the model in
// as few inserts as their places allow, at its end. Rows going in never
// scroll the view to a new current cell; while the user is at work in the
// table (or the pointer rests on it) the row under the pointer, or else the
// top row, keeps its place on screen when rows go in above it, so that what
// the user aims at stays where it is.
class ResultsTableBatch
{
public:
    explicit ResultsTableBatch(ResultsView *table);
    ~ResultsTableBatch();

    ResultsTableBatch(const ResultsTableBatch &) = delete;
    ResultsTableBatch &operator=(const ResultsTableBatch &) = delete;

private:
    QPointer<ResultsView> table;
    bool autoScroll = true;
    QPersistentModelIndex anchor;
    int anchorRow = -1;
    int anchorY = 0;
};

#endif
