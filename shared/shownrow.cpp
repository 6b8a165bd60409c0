#include "shownrow.h"

#include <QAbstractItemModel>
#include <QTableView>

int rowShownInPlaceOf(const QTableView *table, int row)
{
    const int rows = table->model() ? table->model()->rowCount() : 0;
    int next = row + 1;
    while (next < rows && table->isRowHidden(next))
        ++next;
    if (next < rows)
        return next;
    next = row - 1;
    while (next >= 0 && table->isRowHidden(next))
        --next;
    return next;
}
