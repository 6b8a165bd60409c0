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
    return sendEntriesToBin({entry}).first();
}

QList<RowTrashResult> sendEntriesToBin(const QList<DupEntry> &entries)
{
    QList<RowTrashResult> results(entries.size());
    QStringList paths;
    QList<qsizetype> sent;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        results[i].originalPath = QFileInfo(entries.at(i).path).absoluteFilePath();
        // A copy known to be one when the search compared it may since have
        // been written to, or replaced by another file.
        results[i].outcome =
            isStillAsSearched(entries.at(i)) ? RowTrashOutcome::Failed : RowTrashOutcome::Changed;
        if (results[i].outcome == RowTrashOutcome::Failed) {
            paths << entries.at(i).path;
            sent << i;
        }
    }
    QList<BinnedFile> binned;
    const QList<bool> moved = moveAllToRecycleBin(paths, &binned);
    for (qsizetype k = 0; k < sent.size(); ++k) {
        if (moved.value(k)) {
            results[sent.at(k)].outcome = RowTrashOutcome::Moved;
            results[sent.at(k)].binned = binned.at(k);
        }
    }
    return results;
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
