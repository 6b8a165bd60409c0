/*
 * Gathers rows and hides or shows them in the model together, once enough time has passed or
 * enough rows are waiting.
 */
#include "rowflipbatch.h"

#include "resultsmodel.h"
#include "rowhandles.h"

namespace {

const int flipIntervalMsecs = 100;
const int flipRowsAtMost = 150;

} // namespace

RowFlipBatch::RowFlipBatch(ResultsModel *model)
    : model(model)
{
    sinceFlip.start();
}

void RowFlipBatch::restart()
{
    rows.clear();
    sinceFlip.start();
}

void RowFlipBatch::flipNowAndThen(bool hide)
{
    // After 40 ms, 149 waiting rows stay gathered; 150 are flipped at once.
    if (sinceFlip.elapsed() >= flipIntervalMsecs || rows.size() >= flipRowsAtMost)
        flip(hide);
}

void RowFlipBatch::flip(bool hide)
{
    const QList<int> shown = rowsOf(rows);
    rows.clear();
    if (model)
        model->setRowsHidden(shown, hide);
    sinceFlip.start();
}
