#include "cellcontrol.h"

#include "resultrows.h"

#include <QTableWidget>
#include <QTest>

CellControl::CellControl(QTableWidget *table, int row, int column)
    : table(table), row(row), column(column)
{
}

CellControl::operator bool() const
{
    return table && !resultControlRect(table, row, column).isEmpty();
}

bool CellControl::isChecked() const
{
    return table && resultRowLocked(table, row);
}

bool CellControl::isEnabled() const
{
    const int trash = resultColumn(resultColumnKeys(), QStringLiteral("操作"));
    return table && (column != trash || resultRowTrashEnabled(table, row));
}

QString CellControl::text() const
{
    return table ? resultCellText(table, row, column) : QString();
}

void CellControl::click() const
{
    if (!*this)
        return;
    if (table->isVisible())
        table->scrollTo(table->model()->index(row, column));
    const QRect control = resultControlRect(table, row, column);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, control.center());
}
