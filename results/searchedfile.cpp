#include "searchedfile.h"

#include <QDateTime>
#include <QFileInfo>

bool isStillAsSearched(const DupEntry &entry)
{
    const QFileInfo info(entry.path);
    if (entry.size < 0 || !info.isFile() || info.size() != entry.size)
        return false;
    // Whole seconds truncated toward zero, as the search takes them.
    const qint64 msecs = info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch();
    if (msecs / 1000 != qint64(entry.mtime))
        return false;
    // Another file renamed into its place can keep the size and the time.
    return !entry.identity.valid || fileIdentity(entry.path) == entry.identity;
}
