// Where the system's listing gives no status of a folder itself (all but
// Linux): a folder's identity read through the toolkit and the platform's
// fileIdentity, and no limit on the length of the paths followed.
#include "folderscan.h"

#include "fileidentity.h"

#include <QFileInfo>

#include <limits>

FileIdentity folderIdentity(const QByteArray &utf8Path, FolderStamp *)
{
    const QString path = QString::fromUtf8(utf8Path);
    if (!QFileInfo(path).isDir())
        return FileIdentity();
    return fileIdentity(path);
}

qsizetype longestOpenablePath()
{
    return std::numeric_limits<qsizetype>::max();
}
