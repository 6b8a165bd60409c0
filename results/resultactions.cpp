#include "resultactions.h"

#include "localopen.h"
#include "notice.h"
#include "recyclebin.h"
#include "resultcolumns.h"
#include "resultrows.h"
#include "searchedfile.h"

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
    result.originalPath = QFileInfo(entry.path).absoluteFilePath();
    // A copy known to be one when the search compared it may since have
    // been written to, or replaced by another file.
    if (!isStillAsSearched(entry))
        result.outcome = RowTrashOutcome::Changed;
    else if (moveToRecycleBin(entry.path, &result.binned))
        result.outcome = RowTrashOutcome::Moved;
    else
        result.outcome = RowTrashOutcome::Failed;
    return result;
}

bool rowGoesAfter(RowTrashOutcome outcome)
{
    // A file left in its place keeps its row for the user.
    return outcome == RowTrashOutcome::Moved;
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
    else if (result.outcome == RowTrashOutcome::Changed)
        showNotice(QStringLiteral("温馨提示"),
                   QStringLiteral("文件在查找之后已更改或已不存在，未移入回收站：") + entry.path,
                   QStringLiteral("information"));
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
