#include "fileidentity_win.h"

#include <QDir>

#include <windows.h>
#include <winternl.h>

namespace {

constexpr qsizetype longPathFrom = MAX_PATH - 12;

// The identity of a file already open, volume serial included.
FileIdentity identityOfHandle(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info))
        return FileIdentity();
    FileIdentity id;
    id.device = info.dwVolumeSerialNumber;
    id.index = (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    // A redirector without file indexes reports 0 for every file.
    id.valid = id.index != 0;
    return id;
}

} // namespace

QString systemPath(const QString &path)
{
    const QString native = QDir::toNativeSeparators(path);
    if (native.size() < longPathFrom || native.startsWith(QLatin1String("\\\\?\\")))
        return native;
    // The \\?\ form is taken as it stands: "." and ".." are not resolved.
    const QString clean = QDir::toNativeSeparators(QDir::cleanPath(path));
    if (clean.startsWith(QLatin1String("\\\\")))
        return QLatin1String("\\\\?\\UNC\\") + clean.mid(2);
    if (clean.size() >= 3 && clean.at(1) == QLatin1Char(':') && clean.at(2) == QLatin1Char('\\'))
        return QLatin1String("\\\\?\\") + clean;
    return native;
}

void *openShared(const QString &path, unsigned long access, unsigned long flags)
{
    const QString native = systemPath(path);
    HANDLE handle = CreateFileW(reinterpret_cast<LPCWSTR>(native.utf16()), access,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, flags, nullptr);
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

FileIdentity fileIdentity(const QString &path)
{
    // Backup semantics lets the same call open folders as well as files.
    HANDLE handle = openShared(path, 0, FILE_FLAG_BACKUP_SEMANTICS);
    if (!handle)
        return FileIdentity();
    const FileIdentity id = identityOfHandle(handle);
    CloseHandle(handle);
    return id;
}

bool statusOfHandle(void *handle, HandleStatus *status)
{
    // GetFileInformationByHandle less its query of the volume, and the
    // file's name that the query of all its information adds (under wine a
    // further call to the server and a search of the drives): the three
    // queries of the file's own record.
    IO_STATUS_BLOCK io;
    FILE_STANDARD_INFORMATION standard;
    FILE_INTERNAL_INFORMATION internal;
    FILE_BASIC_INFORMATION basic;
    if (NtQueryInformationFile(handle, &io, &standard, sizeof standard, FileStandardInformation) < 0
        || NtQueryInformationFile(handle, &io, &internal, sizeof internal, FileInternalInformation)
            < 0
        || NtQueryInformationFile(handle, &io, &basic, sizeof basic, FileBasicInformation) < 0)
        return false;
    status->index = quint64(internal.IndexNumber.QuadPart);
    status->size = standard.EndOfFile.QuadPart;
    status->modifiedUnits = basic.LastWriteTime.QuadPart;
    status->directory = standard.Directory;
    return true;
}

bool openForReading(const QString &path, quint64 folderDevice, FileIdentity *identity)
{
    // Without backup semantics a folder does not open: what opens is a file.
    HANDLE handle = openShared(path, GENERIC_READ, FILE_ATTRIBUTE_NORMAL);
    if (!handle)
        return false;
    if (identity) {
        IO_STATUS_BLOCK io;
        FILE_INTERNAL_INFORMATION internal;
        const bool read =
            NtQueryInformationFile(handle, &io, &internal, sizeof internal, FileInternalInformation)
            >= 0;
        const quint64 index = read ? quint64(internal.IndexNumber.QuadPart) : 0;
        *identity = FileIdentity{folderDevice, index, index != 0};
    }
    CloseHandle(handle);
    return true;
}
