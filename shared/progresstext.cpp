#include "progresstext.h"

#include <QLocale>

#include <cmath>

namespace {

// What the files of a group are: copies, or files that only share a name.
QString kindOf(bool sameNameOnly)
{
    return sameNameOnly ? QStringLiteral("同名") : QStringLiteral("重复");
}

QString foundText(qint64 groups, qint64 files, const QString &kind)
{
    return QStringLiteral("已找到 %1 组共 %2 个%3文件")
        .arg(countText(groups), countText(files), kind);
}

QString digestedText(const SearchProgress &progress)
{
    // A file that grew since the walk can be read a little past its size.
    const qint64 digested = qMin(progress.bytesDigested, progress.bytesToDigest);
    return QStringLiteral("已比对 %1 / %2")
        .arg(byteSizeText(digested), byteSizeText(progress.bytesToDigest));
}

QString foundLine(const SearchSummary &summary)
{
    // Files left out are named, or a search that skipped them would look complete.
    const QString leftOut = summary.unreadable == 0
        ? QString()
        : QStringLiteral("，%1 个文件无法读取，未参与比较").arg(countText(summary.unreadable));
    // A folder not listed hides every file in it.
    const QString folders = summary.unreadableFolders == 0
        ? QString()
        : QStringLiteral("，%1 个文件夹无法读取").arg(countText(summary.unreadableFolders));
    const QString names = summary.undecodable == 0
        ? QString()
        : QStringLiteral("，%1 项名称无法识别，未参与比较").arg(countText(summary.undecodable));
    const QString young = summary.justCreated == 0
        ? QString()
        : QStringLiteral("，%1 项刚刚创建，未参与比较").arg(countText(summary.justCreated));
    const QString binned = summary.binnedFiles == 0
        ? QString()
        : QStringLiteral("，已移入回收站 %1 个文件（%2）")
              .arg(countText(summary.binnedFiles), byteSizeText(summary.binnedBytes));
    const QString kind = kindOf(summary.sameNameOnly);
    // A search that ended early cannot say there is nothing to find.
    if (summary.groups == 0 && summary.binnedFiles == 0 && summary.groupsGone == 0)
        return (summary.outcome == SearchOutcome::Completed ? QStringLiteral("未找到")
                                                            : QStringLiteral("尚未找到"))
            + kind + QStringLiteral("文件") + leftOut + folders + names + young;
    // It found some, and none is left: every group shows one file or none.
    if (summary.groups == 0)
        return QStringLiteral("已无") + kind + QStringLiteral("文件") + leftOut + folders + names
            + young + binned;
    // Files that only share a name are not known to be space to free.
    const QString freed = summary.sameNameOnly
        ? QString()
        : QStringLiteral("，可释放 ") + byteSizeText(summary.duplicateBytes);
    return foundText(summary.groups, summary.files, kind) + freed + leftOut + folders + names
        + young + binned;
}

} // namespace

QString countText(qint64 count)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(count);
}

QString byteSizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(qMax<qint64>(bytes, 0)) + QLatin1String(" B");
    static const char *const units[] = {"KB", "MB", "GB"};
    double value = double(bytes) / 1024.0;
    int unit = 0;
    // Chosen on the rounded figure, so 1023.99 KB reads 1.0 MB, not 1024.0 KB.
    while (unit < 2 && std::round(value * 10.0) / 10.0 >= 1024.0) {
        value /= 1024.0;
        ++unit;
    }
    return QString::number(value, 'f', 1) + QLatin1Char(' ') + QLatin1String(units[unit]);
}

QString progressText(const SearchProgress &progress)
{
    switch (progress.stage) {
    case SearchStage::NotStarted:
        return QStringLiteral("正在准备查找…");
    case SearchStage::Walking:
        return QStringLiteral("正在收集文件：已收集 %1 个文件")
            .arg(countText(progress.filesCollected));
    case SearchStage::Sorting:
        return QStringLiteral("正在整理文件：共 %1 个文件").arg(countText(progress.filesCollected));
    case SearchStage::Sampling:
        return QStringLiteral("正在初步比对：") + digestedText(progress);
    case SearchStage::Digesting:
        return QStringLiteral("正在比对内容：") + digestedText(progress);
    case SearchStage::Grouping:
        return QStringLiteral("正在整理结果：")
            + foundText(progress.groupsStored, progress.filesStored, kindOf(progress.sameNameOnly));
    case SearchStage::Finished:
        return QStringLiteral("即将完成：")
            + foundText(progress.groupsStored, progress.filesStored, kindOf(progress.sameNameOnly));
    }
    return QString();
}

QString summaryText(const SearchSummary &summary, int rowCap)
{
    // The settings the user chose may not be those the search ran on.
    const QString settings =
        summary.settingsDamaged ? QStringLiteral("；设置文件已损坏，已按默认设置查找") : QString();
    switch (summary.outcome) {
    case SearchOutcome::Completed:
        return QStringLiteral("查找完成：") + foundLine(summary) + settings;
    case SearchOutcome::Stopped:
        return QStringLiteral("查找已终止：") + foundLine(summary) + settings;
    case SearchOutcome::RowCapReached:
        return QStringLiteral("已达 %1 行上限，查找已停止：").arg(rowCap) + foundLine(summary)
            + settings;
    case SearchOutcome::OutOfMemory:
        return QStringLiteral("系统资源不足，查找已停止：") + foundLine(summary) + settings;
    }
    return QString();
}

QString stoppingText()
{
    return QStringLiteral("正在停止…");
}

QString rowTrashWaitText()
{
    return QStringLiteral("正在移入回收站…");
}

QString undoWaitText()
{
    return QStringLiteral("正在撤销…");
}
