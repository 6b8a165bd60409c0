#ifndef RESULTACTIONS_H
#define RESULTACTIONS_H

#include "dupentry.h"
#include "recyclebin.h"

#include <QList>
#include <QString>
#include <QStringList>

class QAction;
class QPoint;
class QTableWidget;
class QTableWidgetItem;

enum class RowTrashOutcome {
    Moved,  // the file is in the bin, its row hidden
    Gone,   // no regular file there any more: the row hidden, nothing moved
    Failed, // the file is still in its place, the row kept
};

struct RowTrashResult
{
    RowTrashOutcome outcome = RowTrashOutcome::Failed;
    QString originalPath; // absolute
    BinnedFile binned;    // where a moved file lies in the bin
};

// Sends a row's file to the recycle bin, as its trash button does, without
// touching the row or saying anything.
RowTrashResult sendEntryToBin(const DupEntry &entry);
// Whether the row of a file sent goes: once the file has left its place, and
// when there was no regular file any more.
bool rowGoesAfter(RowTrashOutcome outcome);

// sendEntryToBin, then the row hidden when it goes.
RowTrashResult trashRowFile(QTableWidget *table, int row, const DupEntry &entry);

// The trash button's action: trashRowFile, and a failed move is told with
// the notice "移入回收站失败：" and the path.
RowTrashResult trashResultRow(QTableWidget *table, int row, const DupEntry &entry);

// Double click: opens the file of a path item; any other item does nothing.
void openResultItem(const QTableWidgetItem *item, const QStringList &columnKeys);

// Context menu at pos (viewport coordinates): on a path item offers
// "打开文件夹", then after a separator the further actions, which trigger
// themselves; opens the folder of the file when "打开文件夹" is picked.
void runResultMenu(QTableWidget *table, const QStringList &columnKeys, const QPoint &pos,
                   const QList<QAction *> &furtherActions = {});

#endif
