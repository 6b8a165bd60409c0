#include "pendingrows.h"

#include "resultsbatch.h"
#include "resultsview.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <utility>

namespace {

// Short enough that a click or a repaint is never held up for long; a row
// costs a few microseconds, so a slice mostly holds a whole batch.
std::atomic<int> sliceBudget{25};

} // namespace

PendingRows::PendingRows(ResultsView *table, AddRow addRow, QObject *parent)
    : QObject(parent)
    , table(table)
    , addRow(std::move(addRow))
    , nextSlice(new QTimer(this))
{
    nextSlice->setSingleShot(true);
    nextSlice->setInterval(0);
    connect(nextSlice, &QTimer::timeout, this, [this] { addSlice(true); });
}

void PendingRows::append(const QList<DupBatchEntry> &batch)
{
    if (batch.isEmpty())
        return;
    const bool idle = isEmpty();
    waiting.append(batch);
    if (idle && !adding)
        addSlice(false);
}

void PendingRows::flush()
{
    if (isEmpty() || adding)
        return;
    nextSlice->stop();
    addSlice(false, true);
}

void PendingRows::clear()
{
    waiting.clear();
    next = 0;
    nextSlice->stop();
}

bool PendingRows::isEmpty() const
{
    return next >= waiting.size();
}

int PendingRows::sliceBudgetMsecs()
{
    return sliceBudget;
}

void PendingRows::setSliceBudgetMsecs(int msecs)
{
    sliceBudget = msecs;
}

void PendingRows::addSlice(bool followsSlice, bool all)
{
    if (isEmpty() || !table)
        return;
    const qint64 budget = sliceBudget;
    qint64 rowsBudget = budget;
    // What the last slice cost besides its rows, up to now: hiding and
    // showing the table, its layout and painting. That grows with the table,
    // so the rows get less of the budget, though never less than a quarter.
    if (followsSlice && sinceLastSlice.isValid())
        rowsBudget = std::max(budget / 4, budget - (sinceLastSlice.elapsed() - lastRowsMsecs));
    sinceLastSlice.start();
    {
        ResultsTableBatch guard(table);
        QElapsedTimer rowsClock;
        rowsClock.start();
        adding = true;
        while (!isEmpty()) {
            if (!addRow(waiting.at(next))) {
                clear();
                break;
            }
            ++next;
            if (!all && rowsClock.elapsed() >= rowsBudget)
                break;
        }
        adding = false;
        lastRowsMsecs = rowsClock.elapsed();
    }
    if (isEmpty())
        clear();
    else
        nextSlice->start();
    emit sliceAdded();
}
