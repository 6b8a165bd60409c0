#include "linkstatus.h"

#include "fileidentity_win.h"

#include <windows.h>

LinkStatus linkStatus(const QString &path)
{
    LinkStatus status;
    if (path.isEmpty())
        return status;
    // The directory entry tells a symbolic link by its reparse tag; other
    // reparse points (placeholders of cloud files, deduplicated files) are
    // the file itself.
    const QString native = systemPath(path);
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(reinterpret_cast<LPCWSTR>(native.utf16()), &found);
    if (find == INVALID_HANDLE_VALUE)
        return status;
    FindClose(find);
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        && found.dwReserved0 == IO_REPARSE_TAG_SYMLINK) {
        status.known = true;
        status.isSymbolicLink = true;
        return status;
    }
    HANDLE handle = openShared(path, 0, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
    if (!handle)
        return status;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(handle, &info)) {
        status.known = true;
        status.links = qint64(info.nNumberOfLinks);
    }
    CloseHandle(handle);
    return status;
}
