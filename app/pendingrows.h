#ifndef PENDINGROWS_H
#define PENDINGROWS_H

#include "dupentry.h"

#include <QList>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <functional>

class ResultsView;
class QTimer;

// Rows taken from a search wait here and go into the table a slice at a
// time. A slice ends once it has run for the slice budget; the next one runs
// on a later turn of the event loop, so that the window answers its user
// while a batch of a thousand rows goes in. Rows go in in the order they were
// appended, across batches.
class PendingRows : public QObject
{
    Q_OBJECT

public:
    // Adds one row; false when the table has no room left, which drops the
    // row and every row still waiting.
    using AddRow = std::function<bool(const DupBatchEntry &element)>;

    PendingRows(ResultsView *table, AddRow addRow, QObject *parent);

    // Queued behind the rows still waiting. With none waiting, a first slice
    // goes in before this returns.
    void append(const QList<DupBatchEntry> &batch);
    // Puts every row still waiting in now, in one slice.
    void flush();
    // Drops every row still waiting.
    void clear();
    bool isEmpty() const;

    // How long one turn of the event loop may spend on a slice: its rows and
    // what the table does after them. At least one row goes in per slice.
    static int sliceBudgetMsecs();
    static void setSliceBudgetMsecs(int msecs);

signals:
    // After each slice, with the table shown again; a receiver may run an
    // event loop (a notice box).
    void sliceAdded();

private:
    void addSlice(bool followsSlice, bool all = false);

    QPointer<ResultsView> table;
    AddRow addRow;
    QList<DupBatchEntry> waiting;
    qsizetype next = 0;
    QTimer *nextSlice = nullptr;
    QElapsedTimer sinceLastSlice;
    qint64 lastRowsMsecs = 0;
    bool adding = false;
};

#endif
