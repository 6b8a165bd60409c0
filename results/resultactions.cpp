#include "resultactions.h"

#include "localopen.h"
#include "notice.h"
#include "recyclebin.h"
#include "resultcolumns.h"
#include "resultrows.h"

#include <QFileInfo>
#include <QPoint>
#include <QTableWidget>
#include <QTableWidgetItem>

namespace {

bool isPathItem(const QTableWidgetItem *item, const QStringList &columnKeys)
{
    return item && item->column() >= 0
        && item->column() == ResultColumns(columnKeys).path;
}

} // namespace

RowTrashResult sendEntryToBin(const DupEntry &entry)
{
    RowTrashResult result;
    const QFileInfo info(entry.path);
    result.originalPath = info.absoluteFilePath();
    if (!info.isFile())
        result.outcome = RowTrashOutcome::Gone;
    else if (moveToRecycleBin(entry.path, &result.binned))
        result.outcome = RowTrashOutcome::Moved;
    else
        result.outcome = RowTrashOutcome::Failed;
    return result;
}

bool rowGoesAfter(RowTrashOutcome outcome)
{
    // A failed move leaves the copy on the disk: its row stays for the user.
    return outcome != RowTrashOutcome::Failed;
}

RowTrashResult trashRowFile(QTableWidget *table, int row, const DupEntry &entry)
{
    const RowTrashResult result = sendEntryToBin(entry);
    if (rowGoesAfter(result.outcome)) {
        setResultRowInBin(table, row, result.outcome == RowTrashOutcome::Moved);
        setResultRowHidden(table, row, true);
    }
    return result;
}

RowTrashResult trashResultRow(QTableWidget *table, int row, const DupEntry &entry)
{
    const RowTrashResult result = trashRowFile(table, row, entry);
    if (result.outcome == RowTrashOutcome::Failed)
        showNotice(QStringLiteral("温馨提示"), QStringLiteral("移入回收站失败：") + entry.path,
                   QStringLiteral("fail"));
    return result;
}

void openResultItem(const QTableWidgetItem *item, const QStringList &columnKeys)
{
    if (isPathItem(item, columnKeys))
        openLocalFile(item->text());
}

void runResultMenu(QTableWidget *table, const QStringList &columnKeys, const QPoint &pos,
                   const QList<QAction *> &furtherActions)
{
    const QTableWidgetItem *item = table->itemAt(pos);
    if (!isPathItem(item, columnKeys))
        return;
    // The item may go while the menu runs its own event loop (a new search
    // clears the table), so its path is read first.
    const QString path = item->text();
    if (runOpenFolderMenu(table->viewport()->mapToGlobal(pos), furtherActions))
        openLocalFolder(folderToOpenFor(path));
}
