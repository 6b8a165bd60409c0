#ifndef RESULTACTIONS_H
#define RESULTACTIONS_H

#include "dupentry.h"
#include "recyclebin.h"

#include <QList>
#include <QString>

class ResultsModel;

enum class RowTrashOutcome {
    Moved,   // the file is in the bin, its row hidden
    Changed, // not the file the search compared, or gone: nothing moved, the row kept
    Failed,  // the file is still in its place, the row kept
};

struct RowTrashResult
{
    RowTrashOutcome outcome = RowTrashOutcome::Failed;
    BinnedFile binned; // where a moved file lies in the bin
    // What the move gave back to the disk, judged right before it: nothing
    // for a link or a file that keeps another name.
    qint64 freedBytes = 0;
    QString whyNot; // why a failed move left the file, as the user reads it
};

// Sends a row's file to the recycle bin, as its trash button does, without
// touching the row or saying anything; only while it is still the file the
// search compared.
RowTrashResult sendEntryToBin(const DupEntry &entry);
// sendEntryToBin for several entries at once, a result for each: the bin's
// records of all are made durable with one flush (moveAllToRecycleBin).
QList<RowTrashResult> sendEntriesToBin(const QList<DupEntry> &entries);
// Whether the row of a file sent goes: only once the file has left its place.
bool rowGoesAfter(RowTrashOutcome outcome);

// sendEntryToBin for the entry of row, then the row hidden when it goes.
RowTrashResult trashRowFile(ResultsModel &model, int row);

#endif
