#ifndef TRASHNOTICES_H
#define TRASHNOTICES_H

#include "resultactions.h"

#include <QString>

class ResultsModel;
struct BulkTrashTally;
struct UndoTally;

// What the moves to the bin and back tell the user, in boxes: the moves
// themselves say nothing.

// "移入回收站失败：PATH（REASON）", the path as shown in the table.
QString binMoveFailedText(const QString &path, const QString &whyNot);
// After a row's own move of the file at path: a failed move is told with
// binMoveFailedText, a file changed or gone since the search with
// "文件在查找之后已更改或已不存在，未移入回收站：" and the path.
void tellRowTrashResult(const QString &path, const RowTrashResult &result);

// The trash button's action without a thread of its own: trashRowFile, then
// tellRowTrashResult.
RowTrashResult trashResultRow(ResultsModel &model, int row);

// Why a row that a running move works on keeps its lock, or its file.
void tellHeldRowLock();
void tellHeldRowTrash();

// Before a move of every unlocked copy: that there is none, or whether the
// user wants the files moved.
void tellNothingToBulkTrash();
bool askBulkTrash(int files, qint64 bytes, bool sameNameOnly);
// The closing notices of a move of every unlocked copy and of an undo.
void tellBulkTrashEnd(const BulkTrashTally &tally);
void tellUndoEnd(const UndoTally &tally);

#endif
