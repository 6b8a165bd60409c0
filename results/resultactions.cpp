#include "resultactions.h"

#include "linkstatus.h"
#include "recyclebin.h"
#include "resultsmodel.h"
#include "searchedfile.h"

RowTrashResult sendEntryToBin(const DupEntry &entry)
{
    return sendEntriesToBin({entry}).first();
}

QList<RowTrashResult> sendEntriesToBin(const QList<DupEntry> &entries)
{
    QList<RowTrashResult> results(entries.size());
    QStringList paths;
    QList<qsizetype> sent;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // A copy known to be one when the search compared it may since have
        // been written to, or replaced by another file.
        results[i].outcome =
            isStillAsSearched(entries.at(i)) ? RowTrashOutcome::Failed : RowTrashOutcome::Changed;
        if (results[i].outcome == RowTrashOutcome::Failed) {
            results[i].freedBytes = spaceFreedNow(entries.at(i));
            paths << entries.at(i).path;
            sent << i;
        }
    }
    QList<BinnedFile> binned;
    QStringList whyNot;
    const QList<bool> moved = moveAllToRecycleBin(paths, &binned, {}, &whyNot);
    for (qsizetype k = 0; k < sent.size(); ++k) {
        if (moved.value(k)) {
            results[sent.at(k)].outcome = RowTrashOutcome::Moved;
            results[sent.at(k)].binned = binned.at(k);
        } else {
            results[sent.at(k)].freedBytes = 0;
            results[sent.at(k)].whyNot = whyNot.value(k);
        }
    }
    return results;
}

bool rowGoesAfter(RowTrashOutcome outcome)
{
    // A file left in its place keeps its row for the user.
    return outcome == RowTrashOutcome::Moved;
}

RowTrashResult trashRowFile(ResultsModel &model, int row)
{
    const RowTrashResult result = sendEntryToBin(model.entry(row));
    if (rowGoesAfter(result.outcome)) {
        model.setInBin(row, result.outcome == RowTrashOutcome::Moved, result.freedBytes);
        model.setRowHidden(row, true);
    }
    return result;
}
