/*
 * Answers the same three questions through QFileInfo and QFile, with no folder descriptors; only
 * the identity comes from a separate call, fileIdentity, made on the path again.
 */
#include "pathstatus.h"

#include <QDateTime>
#include <QFileInfo>

// The toolkit reaches long paths itself here, through their \\?\ form.
PathStatus pathStatus(const QString &path)
{
    PathStatus status;
    const QFileInfo info(path);
    // exists() follows links, so a link whose target is gone stays Missing.
    if (path.isEmpty() || !info.exists())
        return status;
    status.kind = info.isFile() ? PathStatus::Kind::File
        : info.isDir()          ? PathStatus::Kind::Folder
                                : PathStatus::Kind::Other;
    status.size = info.size();
    status.modifiedMsecs = info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch();
    const QDateTime birth = info.fileTime(QFileDevice::FileBirthTime);
    // Without a valid birth time bornMsecs stays 0, which would read as 1970 unless hasBirth is
    // checked.
    status.hasBirth = birth.isValid();
    if (status.hasBirth)
        status.bornMsecs = birth.toMSecsSinceEpoch();
    status.identity = fileIdentity(path);
    return status;
}

bool openFileForReading(QFile *file, const QString &path)
{
    file->setFileName(path);
    return file->open(QIODevice::ReadOnly);
}

bool desktopCanOpen(const QString &)
{
    return true;
}
