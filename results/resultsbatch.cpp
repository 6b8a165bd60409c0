#include "resultsbatch.h"

#include "resultsmodel.h"
#include "resultsview.h"

#include <QScrollBar>

ResultsTableBatch::ResultsTableBatch(ResultsView *table)
    : table(table)
{
    if (!table)
        return;
    autoScroll = table->hasAutoScroll();
    table->setAutoScroll(false);
    table->beginBatch();
    table->resultsModel()->beginBatch();
    if (!table->holdsStill())
        return;
    anchorRow = table->anchorRow();
    if (anchorRow < 0)
        return;
    anchor = table->model()->index(anchorRow, 0);
    anchorY = table->rowViewportPosition(anchorRow);
}

ResultsTableBatch::~ResultsTableBatch()
{
    if (!table)
        return;
    // The rows go in first, then the current cell moves to them.
    table->resultsModel()->endBatch();
    table->endBatch();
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
