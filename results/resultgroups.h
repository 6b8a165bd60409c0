#ifndef RESULTGROUPS_H
#define RESULTGROUPS_H

#include <QList>

class QTableWidget;

// The rows of one group of the results table: a group runs from the row
// that heads it (or the first row, for rows going in after "清空") to the
// row before the next head.
struct ResultGroupRows
{
    int first = -1;
    int last = -1;
};

// The group that holds row; an empty span for a row that is not there.
ResultGroupRows resultGroupOf(const QTableWidget *table, int row);
// Every group, in table order, hidden rows included.
QList<ResultGroupRows> resultGroups(const QTableWidget *table);

#endif
