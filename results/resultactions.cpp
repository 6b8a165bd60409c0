#include "resultactions.h"

#include "localopen.h"
#include "recyclebin.h"
#include "resultstable.h"

#include <QFileInfo>
#include <QPoint>
#include <QTableWidget>
#include <QTableWidgetItem>

namespace {

bool isPathItem(const QTableWidgetItem *item, const QStringList &columnKeys)
{
    return item && item->column() >= 0
        && item->column() == resultColumn(columnKeys, QStringLiteral("路径"));
}

} // namespace

void trashResultRow(QTableWidget *table, int row, const DupEntry &entry)
{
    table->setRowHidden(row, true);
    // A failed move leaves the file where it is and is not reported.
    if (QFileInfo(entry.path).isFile())
        moveToRecycleBin(entry.path);
}

void openResultItem(const QTableWidgetItem *item, const QStringList &columnKeys)
{
    if (isPathItem(item, columnKeys))
        openLocalFile(item->text());
}

void runResultMenu(QTableWidget *table, const QStringList &columnKeys, const QPoint &pos)
{
    const QTableWidgetItem *item = table->itemAt(pos);
    if (!isPathItem(item, columnKeys))
        return;
    // The item may go while the menu runs its own event loop (a new search
    // clears the table), so its path is read first.
    const QString path = item->text();
    if (runOpenFolderMenu(table->viewport()->mapToGlobal(pos)))
        openLocalFolder(folderToOpenFor(path));
}
