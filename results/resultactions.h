#ifndef RESULTACTIONS_H
#define RESULTACTIONS_H

#include "dupentry.h"

#include <QStringList>

class QPoint;
class QTableWidget;
class QTableWidgetItem;

// The trash button's action: hides row and, when entry.path is still a
// regular file, moves it to the recycle bin. The row stays in the table.
void trashResultRow(QTableWidget *table, int row, const DupEntry &entry);

// Double click: opens the file of a path item; any other item does nothing.
void openResultItem(const QTableWidgetItem *item, const QStringList &columnKeys);

// Context menu at pos (viewport coordinates): on a path item offers
// "打开文件夹" and opens the folder of the file when it is picked.
void runResultMenu(QTableWidget *table, const QStringList &columnKeys, const QPoint &pos);

#endif
