#include "bulktrash.h"

#include "progresstext.h"
#include "resultrows.h"

#include <QTableWidget>

namespace {

// Adds the unlocked rows of one group to rows, keeping its first shown row
// when none of its shown rows is locked.
void takeGroup(const QList<int> &shown, const QList<int> &unlocked, QList<int> &rows)
{
    const bool allUnlocked = !shown.isEmpty() && shown.size() == unlocked.size();
    rows += allUnlocked ? unlocked.mid(1) : unlocked;
}

} // namespace

QList<int> rowsForBulkTrash(const QTableWidget *table)
{
    QList<int> rows;
    QList<int> shown;
    QList<int> unlocked;
    for (int row = 0; row < table->rowCount(); ++row) {
        const DupEntry entry = resultRowEntry(table, row);
        if (entry.isFirst) {
            takeGroup(shown, unlocked, rows);
            shown.clear();
            unlocked.clear();
        }
        if (isResultRowHidden(table, row))
            continue;
        shown << row;
        if (!resultRowLocked(table, row))
            unlocked << row;
    }
    takeGroup(shown, unlocked, rows);
    return rows;
}

QString bulkTrashQuestion(int files, qint64 bytes)
{
    return QStringLiteral("将 %1 个未锁定的文件（共 %2）移入回收站？每组至少保留一个文件。")
        .arg(countText(files), byteSizeText(bytes));
}

QString bulkTrashProgress(int done, int total)
{
    return QStringLiteral("正在移入回收站：%1 / %2").arg(countText(done), countText(total));
}

QString bulkTrashSummary(const BulkTrashTally &tally)
{
    QStringList lines;
    lines << QStringLiteral("已移入回收站：%1 个文件，释放 %2")
                 .arg(countText(tally.moved), byteSizeText(tally.movedBytes));
    lines << QStringLiteral("未处理：%1 个文件（已更改或已不存在）").arg(countText(tally.leftAlone));
    QString failed = QStringLiteral("失败：%1 个文件").arg(countText(tally.failed));
    if (tally.failed > 0)
        failed += QStringLiteral("（首个：%1）").arg(tally.firstFailed);
    lines << failed;
    if (tally.notReached > 0)
        lines << QStringLiteral("已终止：其余 %1 个文件未移动").arg(countText(tally.notReached));
    return lines.join(QLatin1Char('\n'));
}
