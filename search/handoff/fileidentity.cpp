#include "fileidentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#ifdef Q_OS_WIN
FileIdentity fileIdentityOfHandle(void *handle)
{
    FileIdentity id;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(handle, &info)) {
        id.device = info.dwVolumeSerialNumber;
        id.index = (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        // A redirector without file indexes reports 0 for every file.
        id.valid = id.index != 0;
    }
    return id;
}
#endif

FileIdentity fileIdentity(const QString &path)
{
    FileIdentity id;
#ifdef Q_OS_WIN
    const QString native = QDir::toNativeSeparators(path);
    // Backup semantics lets the same call open folders as well as files.
    HANDLE handle = CreateFileW(reinterpret_cast<LPCWSTR>(native.utf16()), 0,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return id;
    id = fileIdentityOfHandle(handle);
    CloseHandle(handle);
#else
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        id.device = quint64(st.st_dev);
        id.index = quint64(st.st_ino);
        id.valid = true;
    }
#endif
    return id;
}

FolderKey folderKey(const FileIdentity &id, const QString &path)
{
    FolderKey key;
    key.id = id;
    if (!id.valid)
        key.canonicalPath = QFileInfo(path).canonicalFilePath();
    return key;
}
