#ifndef BULKTRASHMOVE_H
#define BULKTRASHMOVE_H

#include "dupentry.h"
#include "recyclebin.h"

#include <QList>

#include <functional>

// A move of every unlocked copy as it runs beside the window: the files in
// table order, each with its group's kept files, all copied from the rows
// when the move started.
struct BulkMoveFile
{
    DupEntry entry;
    int group = 0; // index into the kept lists
};

enum class BulkFileOutcome {
    Moved,
    Changed,        // not the file the search compared, or gone: left in place
    Failed,         // the bin did not take it: left in place
    KeptChanged,    // no file its group keeps was still as the search saw it
    NotSameContent, // found by name, and its content equals no kept file
    NotReached,     // a stop came first
};

struct BulkFileResult
{
    int index = -1;
    BulkFileOutcome outcome = BulkFileOutcome::NotReached;
    BinnedFile binned; // where a moved file lies in the bin
    // What a move gave back to the disk, judged right before it.
    qint64 freedBytes = 0;
    QString whyNot;    // why the bin did not take a file that Failed
};

struct BulkMoveCalls
{
    std::function<bool()> stopRequested;
    // The files before index are done with; index is the one moving now.
    std::function<void(int index)> reached;
    // What became of some of the files, once known.
    std::function<void(const QList<BulkFileResult> &results)> decided;
};

// Moves the files in order, on the calling thread. Each goes only if, right
// before its own move, it is still the file the search compared and a file
// its group keeps is still in its place as the search saw it (where the
// groups only share a name: the kept file whose content it was found to
// equal). A stop ends the move after the file in progress.
void runBulkMove(const QList<BulkMoveFile> &files, const QList<QList<DupEntry>> &kept,
                 bool sameNameOnly, const BulkMoveCalls &calls);

#endif
