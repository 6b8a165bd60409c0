/*
 * Sends the files of single rows to the bin one at a time. A push records the row and its entry,
 * and startNext gives the front move a job; the job's result is posted to moveEnded, which removes
 * the move, starts the next one and updates the model. Only the front move can have a job.
 */
#include "rowtrashqueue.h"

#include "resultsmodel.h"
#include "rowhandles.h"
#include "trashnotices.h"

#include <algorithm>

RowTrashQueue::RowTrashQueue(ResultsModel *model, QObject *parent)
    : QObject(parent)
    , model(model)
{
}

RowTrashQueue::~RowTrashQueue()
{
    // Each waits for its file in progress, and posts nothing more.
    moves.clear();
}

void RowTrashQueue::push(int row)
{
    RowMove &move = moves.emplace_back();
    move.id = ++lastId;
    move.row = QPersistentModelIndex(model->index(row, 0));
    // The entry is taken at the press, so the job works from its own copy and does not ask the
    // model.
    move.entry = model->entry(row);
    model->setRowsHeld({row}, true);
    startNext();
}

// Each press is a step of its own, taken back in the order pressed.
void RowTrashQueue::startNext()
{
    // A front move with a job is still under way; its moveEnded calls here again.
    if (moves.empty() || moves.front().job)
        return;
    RowMove &move = moves.front();
    const int id = move.id;
    const DupEntry entry = move.entry;
    move.job = std::make_unique<BinJob>(this, [this, id, entry](const BinJob::Link &link) {
        // Only the very copy the search compared goes.
        const RowTrashResult result = sendEntryToBin(entry);
        link.post([this, id, result] { moveEnded(id, result); });
    });
}

void RowTrashQueue::dropWaiting()
{
    // With presses 1, 2 and 3 queued and 1 under way, 2 and 3 are erased and 1 stays until its
    // moveEnded.
    for (auto move = moves.begin(); move != moves.end();) {
        if (move->job) {
            ++move;
            continue;
        }
        if (model && rowOf(move->row) >= 0)
            model->setRowsHeld({rowOf(move->row)}, false);
        move = moves.erase(move);
    }
    emit queueChanged();
}

void RowTrashQueue::forgetAll()
{
    for (RowMove &move : moves)
        move.forgotten = true;
}

void RowTrashQueue::moveEnded(int id, const RowTrashResult &result)
{
    const auto move = std::find_if(moves.begin(), moves.end(),
                                   [id](const RowMove &each) { return each.id == id; });
    if (move == moves.end())
        return;
    // Copied out because the erase destroys the move; the handle still finds the row, or yields
    // -1.
    const QPersistentModelIndex handle = move->row;
    const QString path = move->entry.path;
    const bool forgotten = move->forgotten;
    moves.erase(move);
    startNext();
    const int row = rowOf(handle);
    if (model && row >= 0) {
        model->setRowsHeld({row}, false);
        if (rowGoesAfter(result.outcome)) {
            model->setInBin(row, result.outcome == RowTrashOutcome::Moved, result.freedBytes);
            model->setRowHidden(row, true);
        }
    }
    if (result.outcome == RowTrashOutcome::Moved && !forgotten
        && !result.binned.pathInBin.isEmpty())
        emit fileWent(TrashedRow{handle, result.binned});
    emit queueChanged();
    if (!forgotten)
        tellRowTrashResult(path, result);
}
