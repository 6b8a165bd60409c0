#include "bulktrashmove.h"

#include "contentmatch.h"
#include "linkstatus.h"
#include "searchedfile.h"

#include <QElapsedTimer>

#include <algorithm>

namespace {

// Files sent to the bin together, their records made durable with one
// flush: a flush costs about what one file's own would. On a slow disk the
// rows would go in lumps: there a file goes alone.
const int sendsAtMost = 32;
const int sendsAtFirst = 1;
const qint64 slowFileMsecs = 50;
// How long a comparison of contents reads before it looks at the stop flag.
const int compareSliceMsecs = 20;

bool anyStillAsSearched(const QList<DupEntry> &entries)
{
    return std::any_of(entries.begin(), entries.end(),
                       [](const DupEntry &entry) { return isStillAsSearched(entry); });
}

enum class Match { Same, Different, Stopped };

// The first kept file whose content equals the file's, byte for byte.
Match matchContent(const DupEntry &file, const QList<DupEntry> &kept, const BulkMoveCalls &calls,
                   DupEntry *matched)
{
    for (const DupEntry &candidate : kept) {
        if (!isStillAsSearched(candidate))
            continue;
        ContentMatch match(file.path, {candidate.path});
        ContentMatch::Answer answer = ContentMatch::Answer::NotYet;
        while ((answer = match.compare(compareSliceMsecs)) == ContentMatch::Answer::NotYet) {
            if (calls.stopRequested())
                return Match::Stopped;
        }
        if (answer == ContentMatch::Answer::Same) {
            *matched = candidate;
            return Match::Same;
        }
    }
    return Match::Different;
}

// Files sent to the bin together, with what each relies on: the kept
// files, one of which must still be in place at its move. Files whose move
// can no longer go are decided before the batch is sent.
struct Batch
{
    QList<BulkFileResult> early;
    QList<int> sends;
    QList<QList<DupEntry>> relied;
};

// Takes files from next on, up to sendsNow of them to send.
Batch takeBatch(const QList<BulkMoveFile> &files, const QList<QList<DupEntry>> &kept,
                bool sameNameOnly, const BulkMoveCalls &calls, int sendsNow, int *next)
{
    Batch batch;
    while (*next < files.size() && batch.sends.size() < sendsNow && !calls.stopRequested()) {
        const BulkMoveFile &file = files.at(*next);
        const QList<DupEntry> &groupKept = kept.at(file.group);
        if (!anyStillAsSearched(groupKept)) {
            batch.early << BulkFileResult{(*next)++, BulkFileOutcome::KeptChanged, {}, 0, {}};
            continue;
        }
        // A file changed since the search stays whatever it now holds;
        // the check at its move says so without reading it.
        if (sameNameOnly && isStillAsSearched(file.entry)) {
            DupEntry matched;
            const Match match = matchContent(file.entry, groupKept, calls, &matched);
            if (match == Match::Stopped)
                break;
            if (match == Match::Different) {
                batch.early << BulkFileResult{
                    (*next)++, BulkFileOutcome::NotSameContent, {}, 0, {}};
                continue;
            }
            batch.relied << QList<DupEntry>{matched};
        } else {
            batch.relied << groupKept;
        }
        batch.sends << (*next)++;
    }
    return batch;
}

// Sends the batch's files to the bin in one call, each looked at again
// right before its own move.
QList<BulkFileResult> sendBatch(const QList<BulkMoveFile> &files, const Batch &batch,
                                const BulkMoveCalls &calls)
{
    const QList<int> &sends = batch.sends;
    QStringList paths;
    for (const int index : sends)
        paths << files.at(index).entry.path;
    QList<BulkFileOutcome> refused(sends.size(), BulkFileOutcome::Failed);
    QList<bool> asked(sends.size(), false);
    QList<qint64> freed(sends.size(), 0);
    const BinMoveGate mayMove = [&](qsizetype k) {
        asked[k] = true;
        // Looked at on this thread right before the file's own move: the
        // kept file may have gone or changed since the file was taken.
        if (calls.stopRequested()) {
            refused[k] = BulkFileOutcome::NotReached;
            return false;
        }
        calls.reached(sends.at(k));
        if (!isStillAsSearched(files.at(sends.at(k)).entry)) {
            refused[k] = BulkFileOutcome::Changed;
            return false;
        }
        if (!anyStillAsSearched(batch.relied.at(k))) {
            refused[k] = BulkFileOutcome::KeptChanged;
            return false;
        }
        // A second name of the file, or a link to it, keeps its bytes on
        // the disk: told by what the path is now, before it goes.
        freed[k] = spaceFreedNow(files.at(sends.at(k)).entry);
        return true;
    };
    QList<BinnedFile> binned;
    QStringList whyNot;
    const QList<bool> moved = moveAllToRecycleBin(paths, &binned, mayMove, &whyNot);
    QList<BulkFileResult> results;
    for (qsizetype k = 0; k < sends.size(); ++k) {
        const DupEntry &entry = files.at(sends.at(k)).entry;
        if (moved.value(k))
            results << BulkFileResult{
                sends.at(k), BulkFileOutcome::Moved, binned.value(k), freed.at(k), {}};
        // The bin would not take it before its turn came: gone or changed
        // since the search, or failed.
        else if (!asked.at(k))
            results << BulkFileResult{sends.at(k),
                                      isStillAsSearched(entry) ? BulkFileOutcome::Failed
                                                               : BulkFileOutcome::Changed,
                                      {},
                                      0,
                                      whyNot.value(k)};
        else
            results << BulkFileResult{sends.at(k), refused.at(k), {}, 0, whyNot.value(k)};
    }
    return results;
}

} // namespace

void runBulkMove(const QList<BulkMoveFile> &files, const QList<QList<DupEntry>> &kept,
                 bool sameNameOnly, const BulkMoveCalls &calls)
{
    int next = 0;
    int sendsNow = sendsAtFirst;
    while (next < files.size() && !calls.stopRequested()) {
        const Batch batch = takeBatch(files, kept, sameNameOnly, calls, sendsNow, &next);
        if (!batch.early.isEmpty())
            calls.decided(batch.early);
        if (batch.sends.isEmpty())
            continue;
        QElapsedTimer took;
        took.start();
        calls.decided(sendBatch(files, batch, calls));
        sendsNow = took.elapsed() > slowFileMsecs * batch.sends.size()
            ? 1
            : qMin(sendsAtMost, sendsNow * 2);
    }
}
