#include "resultsbatch.h"

#include "resultstablecontrols.h"

#include <QScrollBar>
#include <QTableWidget>

ResultsTableBatch::ResultsTableBatch(QTableWidget *table)
    : table(table)
{
    if (!table)
        return;
    autoScroll = table->hasAutoScroll();
    table->setAutoScroll(false);
    ResultsTableControls *controls = ResultsTableControls::of(table);
    if (!controls)
        return;
    controls->beginBatch();
    if (!controls->holdsStill())
        return;
    anchorRow = controls->anchorRow();
    if (anchorRow < 0)
        return;
    anchor = table->model()->index(anchorRow, 0);
    anchorY = table->rowViewportPosition(anchorRow);
}

ResultsTableBatch::~ResultsTableBatch()
{
    if (!table)
        return;
    if (ResultsTableControls *controls = ResultsTableControls::of(table))
        controls->endBatch();
    table->setAutoScroll(autoScroll);
    if (!anchor.isValid() || anchor.row() == anchorRow)
        return;
    // The scroll range must know the new rows before the view moves.
    table->doItemsLayout();
    QScrollBar *bar = table->verticalScrollBar();
    if (table->verticalScrollMode() == QAbstractItemView::ScrollPerItem)
        // Every row put in above the anchor is one step of the bar.
        bar->setValue(bar->value() + anchor.row() - anchorRow);
    else
        bar->setValue(bar->value() + table->rowViewportPosition(anchor.row()) - anchorY);
}
