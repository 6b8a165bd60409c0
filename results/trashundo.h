#ifndef TRASHUNDO_H
#define TRASHUNDO_H

#include "recyclebin.h"

#include <QPersistentModelIndex>
#include <QString>

// A file that a move sent to the bin from a results row: enough to put it
// back and show its row again.
struct TrashedRow
{
    QPersistentModelIndex row; // an index of the row in the results model
    BinnedFile binned;
};

// Puts the file back where it was, never over what holds its name now, on
// any thread; its row is for the caller to show again.
RestoreOutcome restoreBinnedFile(const BinnedFile &binned);

struct UndoTally
{
    int restored = 0;
    int placeTaken = 0;
    int failed = 0;     // the rename was refused (the folder gone, no rights)
    int lost = 0;       // gone from the bin, or the bin's record names another place
    int notReached = 0; // after a stop
};

// "正在移回原处：k / N"
QString undoProgress(int done, int total);
// The undo action's text while a step waits: "撤销上次移入回收站（N 个文件）"
QString undoStepText(int files);
// What the bar adds to the summary once a step came back in full:
// "已移回原处 N 个文件"
QString undoneInFullNote(int restored);
// The closing notice's text, one line per figure.
QString undoSummary(const UndoTally &tally);

#endif
