#include "recyclebin.h"

#include <QFile>
#include <QFileInfo>

// macOS' Finder keeps its own bin and says where the file went; it counts
// as moved only once it has left its place and lies there.

bool moveToRecycleBin(const QString &path, BinnedFile *binned, QString *whyNot)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return false;
    const QString original = info.absoluteFilePath();
    QString pathInBin;
    QFile file(original);
    if (!file.moveToTrash()) {
        if (whyNot)
            *whyNot = file.errorString();
        return false;
    }
    pathInBin = file.fileName();
    if (QFileInfo::exists(original) || (!pathInBin.isEmpty() && !QFileInfo::exists(pathInBin)))
        return false;
    if (binned)
        *binned = {original, pathInBin, QFileInfo(info.absolutePath()).canonicalFilePath()};
    return true;
}

// The shell keeps its own records: each file is one move there.
QList<bool> moveAllToRecycleBin(const QStringList &paths, QList<BinnedFile> *binned,
                                const BinMoveGate &mayMove, QStringList *whyNot)
{
    QList<bool> moved;
    if (binned)
        binned->clear();
    if (whyNot)
        whyNot->clear();
    for (qsizetype i = 0; i < paths.size(); ++i) {
        BinnedFile went;
        QString why;
        moved << ((!mayMove || mayMove(i)) && moveToRecycleBin(paths.at(i), &went, &why));
        if (binned)
            *binned << went;
        if (whyNot)
            *whyNot << why;
    }
    return moved;
}

// Taking a file back is not built here yet: the shell's bin keeps its own
// records, which the toolkit does not read.
bool canRestoreFromRecycleBin()
{
    return false;
}

RestoreOutcome restoreFromRecycleBin(const BinnedFile &)
{
    return RestoreOutcome::Failed;
}
