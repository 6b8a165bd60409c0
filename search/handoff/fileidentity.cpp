/*
 * Pairs a folder's identity with a fallback path, which stays empty when the folder cannot be
 * resolved.
 */
#include "fileidentity.h"

#include <QFileInfo>

// fileIdentity itself: fileidentity_posix.cpp, fileidentity_win.cpp.

FolderKey folderKey(const FileIdentity &id, const QString &path)
{
    FolderKey key;
    key.id = id;
    if (!id.valid)
        key.canonicalPath = QFileInfo(path).canonicalFilePath();
    return key;
}
