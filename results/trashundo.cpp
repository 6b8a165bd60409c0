/*
 * Restores one file from the bin, and words the progress and the result of an undo from the counts
 * it is given.
 */
#include "trashundo.h"

#include "binmovehook.h"
#include "progresstext.h"

#include <QStringList>

RestoreOutcome restoreBinnedFile(const BinnedFile &binned)
{
    // The hook runs first, with the place the file is about to return to.
    runBinRestoreHook(binned.originalPath);
    return restoreFromRecycleBin(binned);
}

QString undoProgress(int done, int total)
{
    return QStringLiteral("正在移回原处：%1 / %2").arg(countText(done), countText(total));
}

QString undoStepText(int files)
{
    return QStringLiteral("撤销上次移入回收站（%1 个文件）").arg(countText(files));
}

QString undoneInFullNote(int restored)
{
    return QStringLiteral("已移回原处 %1 个文件").arg(countText(restored));
}

QString undoSummary(const UndoTally &tally)
{
    QStringList lines;
    // The first line stands even at 0; the others appear only above 0. With restored 3 and
    // placeTaken 1 the text has two lines.
    lines << QStringLiteral("已移回原处：%1 个文件").arg(countText(tally.restored));
    if (tally.placeTaken > 0)
        lines << QStringLiteral("留在回收站：%1 个文件（原处已有同名文件）")
                     .arg(countText(tally.placeTaken));
    if (tally.failed > 0)
        lines
            << QStringLiteral("留在回收站：%1 个文件（无法移回原处）").arg(countText(tally.failed));
    if (tally.lost > 0)
        lines << QStringLiteral("未能移回：%1 个文件（回收站中已不存在或记录不符）")
                     .arg(countText(tally.lost));
    if (tally.notReached > 0)
        lines
            << QStringLiteral("已终止：其余 %1 个文件仍在回收站").arg(countText(tally.notReached));
    return lines.join(QLatin1Char('\n'));
}
