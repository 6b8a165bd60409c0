#include "fileidentity_win.h"

#include <QDir>

#include <windows.h>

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

FileIdentity fileIdentity(const QString &path)
{
    const QString native = systemPath(path);
    // Backup semantics lets the same call open folders as well as files.
    HANDLE handle = CreateFileW(reinterpret_cast<LPCWSTR>(native.utf16()), 0,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return FileIdentity();
    const FileIdentity id = fileIdentityOfHandle(handle);
    CloseHandle(handle);
    return id;
}
