/*
 * Splits the table's rows into groups by the isFirst mark of their entries.
 */
#include "resultgroups.h"

#include "resultrows.h"

#include <QTableWidget>

ResultGroupRows resultGroupOf(const QTableWidget *table, int row)
{
    if (!table || row < 0 || row >= table->rowCount())
        return {};
    ResultGroupRows group{row, row};
    // With five rows and heads at 0 and 3, row 1 gives 0 to 2 and row 4 gives 3 to 4.
    while (group.first > 0 && !resultRowEntry(table, group.first).isFirst)
        --group.first;
    while (group.last + 1 < table->rowCount() && !resultRowEntry(table, group.last + 1).isFirst)
        ++group.last;
    return group;
}

QList<ResultGroupRows> resultGroups(const QTableWidget *table)
{
    QList<ResultGroupRows> groups;
    const int rows = table ? table->rowCount() : 0;
    for (int row = 0; row < rows; ++row) {
        // Row 0 opens a group even without the mark, so last() has one to extend.
        if (groups.isEmpty() || resultRowEntry(table, row).isFirst)
            groups.append({row, row});
        else
            groups.last().last = row;
    }
    return groups;
}
