#ifndef RESULTSBATCH_H
#define RESULTSBATCH_H

#include <QPointer>

class QTableWidget;
class QWidget;

// Wrap the adding of one batch of rows in this. A visible table moves every
// cell widget for each row inserted and for each scroll to a new current
// cell, so n rows would cost n times all widgets; hidden, it lays them out
// once when shown again. The table is shown again, with its keyboard focus,
// when this goes. End it before anything runs an event loop (a notice box),
// or the user sees the table missing.
class ResultsTableBatch
{
public:
    explicit ResultsTableBatch(QTableWidget *table);
    ~ResultsTableBatch();

    ResultsTableBatch(const ResultsTableBatch &) = delete;
    ResultsTableBatch &operator=(const ResultsTableBatch &) = delete;

private:
    QPointer<QTableWidget> table;
    QPointer<QWidget> focus;
    bool hid = false;
};

#endif
