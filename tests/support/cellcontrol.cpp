/*
 * Lets tests read and click the controls of the results table, which have no widgets of their own:
 * state and text come from the model, the place from controlRect(), and a click goes to the
 * table's viewport.
 */
#include "cellcontrol.h"

#include "resultsmodel.h"
#include "resultsview.h"

#include <QTest>

QString resultCellText(const ResultsView *table, int row, int column)
{
    if (!table || row < 0 || row >= table->rowCount() || column == ResultsModel::LockColumn)
        return QString();
    const QModelIndex index = table->model()->index(row, column);
    return index.data(column == ResultsModel::PathColumn ? Qt::DisplayRole : Qt::AccessibleTextRole)
        .toString();
}

CellControl::CellControl(ResultsView *table, int row, int column)
    : table(table)
    , row(row)
    , column(column)
{
}

CellControl::operator bool() const
{
    // An empty rectangle means the cell has no control; click() then does nothing.
    return table && !table->controlRect(row, column).isEmpty();
}

bool CellControl::isChecked() const
{
    return table && table->resultsModel()->isLocked(row);
}

bool CellControl::isEnabled() const
{
    return table
        && (column != ResultsModel::TrashColumn
            || table->model()->index(row, column).data(ResultsModel::TrashEnabledRole).toBool());
}

QString CellControl::text() const
{
    return resultCellText(table, row, column);
}

void CellControl::click() const
{
    if (!*this)
        return;
    if (table->isVisible())
        table->scrollTo(table->model()->index(row, column));
    // Fetched after scrollTo(), since scrolling moves the control within the viewport and an
    // earlier rectangle would send the click elsewhere.
    const QRect control = table->controlRect(row, column);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, control.center());
}
