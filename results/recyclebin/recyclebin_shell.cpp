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
