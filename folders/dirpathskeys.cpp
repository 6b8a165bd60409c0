/*
 * Filters the folder table's key presses, trying Ctrl+Tab first and then a plain Delete, which
 * clicks the button in the current row.
 */
#include "dirpathskeys.h"

#include "shownrow.h"
#include "tableleave.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>

DirPathsKeys::DirPathsKeys(QTableWidget *table)
    : QObject(table), table(table)
{
    table->installEventFilter(this);
}

bool DirPathsKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != table || event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (leaveTableOnCtrlTab(table, key))
        return true;
    // The keypad flag is ignored, so the numeric pad's Delete works too; Shift or Ctrl with Delete
    // goes on to the table.
    if (key->key() != Qt::Key_Delete
        || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    const int row = table->currentRow();
    if (row < 0 || table->isRowHidden(row))
        return true;
    QWidget *cell = table->cellWidget(row, 1);
    if (auto *remove = cell ? cell->findChild<QPushButton *>() : nullptr)
        remove->click();
    // A row still shown after the click was not removed, so the current cell stays.
    if (!table->isRowHidden(row))
        return true;
    const int next = rowShownInPlaceOf(table, row);
    if (next >= 0)
        table->setCurrentCell(next, 0);
    return true;
}
