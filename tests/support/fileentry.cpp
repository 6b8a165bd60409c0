#include "fileentry.h"

#include <QFileInfo>

DupEntry entryOfFile(const QString &path, bool isFirst)
{
    const QFileInfo info(path);
    DupEntry entry;
    entry.path = path;
    entry.isFirst = isFirst;
    entry.size = info.size();
    entry.mtime = info.fileTime(QFileDevice::FileModificationTime).toSecsSinceEpoch();
    return entry;
}
