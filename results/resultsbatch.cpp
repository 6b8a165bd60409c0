#include "resultsbatch.h"

#include <QApplication>
#include <QTableWidget>

ResultsTableBatch::ResultsTableBatch(QTableWidget *table)
    : table(table)
{
    if (!table || !table->isVisible())
        return;
    // Hiding a focused table would pass the focus on, and with tab navigation
    // the table first moves its current cell; let go of the focus instead.
    QWidget *focused = QApplication::focusWidget();
    if (focused && (focused == table || table->isAncestorOf(focused))) {
        focus = focused;
        focused->clearFocus();
    }
    table->hide();
    hid = true;
}

ResultsTableBatch::~ResultsTableBatch()
{
    if (!hid || !table)
        return;
    table->show();
    if (focus)
        focus->setFocus();
}
