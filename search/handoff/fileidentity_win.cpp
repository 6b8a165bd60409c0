#include "fileidentity_win.h"

#include <QDir>

#include <windows.h>
#include <winternl.h>

namespace {

constexpr qsizetype longPathFrom = MAX_PATH - 12;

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

FileIdentity identityOfFileInformation(const BY_HANDLE_FILE_INFORMATION &info)
{
    FileIdentity id;
    id.device = info.dwVolumeSerialNumber;
    id.index = (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    // A redirector without file indexes reports 0 for every file.
    id.valid = id.index != 0;
    return id;
}

FileIdentity fileIdentityOfHandle(void *handle)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info))
        return FileIdentity();
    return identityOfFileInformation(info);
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
    const FileIdentity id = fileIdentityOfHandle(handle);
    CloseHandle(handle);
    return id;
}

bool statusOfHandle(void *handle, HandleStatus *status)
{
    // GetFileInformationByHandle less its query of the volume: the same
    // query of the file, whose name at the end is not wanted.
    FILE_ALL_INFORMATION all;
    IO_STATUS_BLOCK io;
    const NTSTATUS result =
        NtQueryInformationFile(handle, &io, &all, sizeof all, FileAllInformation);
    if (result < 0 && result != NTSTATUS(0x80000005L)) // all but a name too long for the room given
        return false;
    status->index = quint64(all.InternalInformation.IndexNumber.QuadPart);
    status->size = all.StandardInformation.EndOfFile.QuadPart;
    status->modifiedUnits = all.BasicInformation.LastWriteTime.QuadPart;
    status->directory = all.StandardInformation.Directory;
    return true;
}

bool openForReading(const QString &path, quint64 folderDevice, FileIdentity *identity)
{
    HANDLE handle = openShared(path, GENERIC_READ, FILE_ATTRIBUTE_NORMAL);
    if (!handle)
        return false;
    HandleStatus status;
    const bool file = statusOfHandle(handle, &status) && !status.directory;
    CloseHandle(handle);
    if (file && identity)
        *identity = FileIdentity{folderDevice, status.index, status.index != 0};
    return file;
}
