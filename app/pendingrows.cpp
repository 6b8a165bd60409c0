#include "pendingrows.h"

#include "resultsbatch.h"

#include <QElapsedTimer>
#include <QTableWidget>
#include <QTimer>

#include <atomic>
#include <utility>

namespace {

// Long enough that showing the table again after a slice stays a small part
// of it, short enough that a click or a repaint is never held up for long.
std::atomic<int> sliceBudget{40};

} // namespace

PendingRows::PendingRows(QTableWidget *table, AddRow addRow, QObject *parent)
    : QObject(parent)
    , table(table)
    , addRow(std::move(addRow))
    , nextSlice(new QTimer(this))
{
    nextSlice->setSingleShot(true);
    nextSlice->setInterval(0);
    connect(nextSlice, &QTimer::timeout, this, &PendingRows::addSlice);
}

void PendingRows::append(const QList<DupBatchEntry> &batch)
{
    if (batch.isEmpty())
        return;
    const bool idle = isEmpty();
    waiting.append(batch);
    if (idle && !adding)
        addSlice();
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

void PendingRows::addSlice()
{
    if (isEmpty() || !table)
        return;
    QElapsedTimer clock;
    clock.start();
    {
        ResultsTableBatch guard(table);
        adding = true;
        while (!isEmpty()) {
            if (!addRow(waiting.at(next))) {
                clear();
                break;
            }
            ++next;
            if (clock.elapsed() >= sliceBudget)
                break;
        }
        adding = false;
    }
    if (isEmpty())
        clear();
    else
        nextSlice->start();
    emit sliceAdded();
}
