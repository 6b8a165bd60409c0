/*
 * Chooses which rows a move of all unlocked copies sends to the bin, and words the question,
 * progress and closing notice around that move. The choice is made group by group from the model's
 * present state and stores nothing, so asking again after a lock or hidden row changes can give
 * other rows.
 */
#include "bulktrash.h"

#include "pathform.h"
#include "progresstext.h"
#include "resultsmodel.h"

QList<BulkTrashGroup> groupsForBulkTrash(const ResultsModel &model)
{
    QList<BulkTrashGroup> groups;
    for (const ResultGroupRows &rows : model.groups()) {
        BulkTrashGroup group;
        for (int row = rows.first; row <= rows.last; ++row) {
            // Hidden rows go on neither list, so a hidden copy does not count as the one its group
            // keeps.
            if (!model.isHidden(row))
                (model.isLocked(row) ? group.kept : group.sent) << row;
        }
        // With shown rows 4, 5 and 6 all unlocked, 4 passes to kept while 5 and 6 are sent. A
        // group with one shown, unlocked row keeps it and so sends nothing.
        if (group.kept.isEmpty() && !group.sent.isEmpty())
            group.kept << group.sent.takeFirst();
        if (!group.sent.isEmpty())
            groups << group;
    }
    return groups;
}

QList<int> rowsForBulkTrash(const ResultsModel &model)
{
    QList<int> rows;
    for (const BulkTrashGroup &group : groupsForBulkTrash(model))
        rows += group.sent;
    return rows;
}

QString bulkTrashQuestion(int files, qint64 bytes, bool sameNameOnly)
{
    const QString question = QStringLiteral("将 %1 个未锁定的文件（共 %2）移入回收站？")
                                 .arg(countText(files), byteSizeText(bytes));
    const QString namesOnly =
        QStringLiteral("这些文件只是同名，内容未经比较：只移入内容与本组保留的文件"
                       "完全相同的文件，其余留在原处。");
    return question + (sameNameOnly ? namesOnly : QString())
        + QStringLiteral("每组至少保留一个文件。");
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
    // keptChanged is part of leftAlone, so it is taken out here and gets its own line: with
    // leftAlone 5 and keptChanged 2, this line says 3 and the next says 2.
    lines << QStringLiteral("未处理：%1 个文件（已更改或已不存在）")
                 .arg(countText(tally.leftAlone - tally.keptChanged));
    if (tally.keptChanged > 0)
        lines << QStringLiteral("未处理：%1 个文件（本组保留的文件已更改或已不存在，整组留在原处）")
                     .arg(countText(tally.keptChanged));
    if (tally.notSameContent > 0)
        lines << QStringLiteral("内容不同：%1 个文件（只是同名，留在原处）")
                     .arg(countText(tally.notSameContent));
    QString failed = QStringLiteral("失败：%1 个文件").arg(countText(tally.failed));
    // Path and reason are filled in by one arg() call, so a "%2" within the path is not mistaken
    // for the reason's place.
    if (tally.failed > 0)
        failed += tally.firstFailedWhy.isEmpty()
            ? QStringLiteral("（首个：%1）").arg(shownPath(tally.firstFailed))
            : QStringLiteral("（首个：%1，原因：%2）").arg(shownPath(tally.firstFailed), tally.firstFailedWhy);
    lines << failed;
    if (tally.notReached > 0)
        lines << QStringLiteral("已终止：其余 %1 个文件未移动").arg(countText(tally.notReached));
    return lines.join(QLatin1Char('\n'));
}

QString heldRowLockText()
{
    return QStringLiteral("此文件所在的组正在移入回收站，锁定要等移动结束或终止之后才能更改");
}

QString heldRowTrashText()
{
    return QStringLiteral("此文件所在的组正在移入回收站，请等移动结束或终止之后再试");
}
