/*
 * Gives tests the same file system conditions on Windows through native calls. A file is made
 * unreadable by holding a handle that shares nothing, so the handles are kept in a list until
 * releaseReadLocks() closes them. Whether odd names work is found out by trying, and wine is
 * recognised by an export.
 */
#include "filesystemfixtures.h"

#include <QDir>

#include <mutex>
#include <vector>

#include <windows.h>

namespace {

// Guards heldLocks, which lockAgainstReading() and releaseReadLocks() both change.
std::mutex locksMutex;
std::vector<HANDLE> heldLocks;

} // namespace

bool lockAgainstReading(const QString &path)
{
    const QString native = QDir::toNativeSeparators(path);
    // Backup semantics: a folder is held the same way.
    HANDLE handle = CreateFileW(reinterpret_cast<LPCWSTR>(native.utf16()), GENERIC_READ, 0, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    std::lock_guard<std::mutex> lock(locksMutex);
    heldLocks.push_back(handle);
    return true;
}

void releaseReadLocks()
{
    std::lock_guard<std::mutex> lock(locksMutex);
    for (HANDLE handle : heldLocks)
        CloseHandle(handle);
    heldLocks.clear();
}

bool makeHardLink(const QString &target, const QString &link)
{
    // CreateHardLinkW takes the new name first and the existing file second, the reverse of this
    // function's parameters.
    const QString from = QDir::toNativeSeparators(link);
    const QString to = QDir::toNativeSeparators(target);
    return CreateHardLinkW(reinterpret_cast<LPCWSTR>(from.utf16()), reinterpret_cast<LPCWSTR>(to.utf16()), nullptr);
}

namespace {

QString undecodablePath(const QString &folder, const QString &stem, const QString &suffix)
{
    // 0xd800 is the first half of a surrogate pair; it stays alone as long as the suffix does not
    // begin with a second half.
    return QDir::toNativeSeparators(folder + QLatin1Char('/') + stem) + QChar(0xd800) + suffix;
}

} // namespace

bool makeUndecodableFile(const QString &folder, const QString &stem, const QString &suffix)
{
    const QString path = undecodablePath(folder, stem, suffix);
    // CREATE_NEW fails when the name is already there, so a leftover file also gives false.
    HANDLE handle = CreateFileW(reinterpret_cast<LPCWSTR>(path.utf16()), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(handle);
    return true;
}

void removeUndecodableFile(const QString &folder, const QString &stem, const QString &suffix)
{
    DeleteFileW(reinterpret_cast<LPCWSTR>(undecodablePath(folder, stem, suffix).utf16()));
}

bool undecodableNamesPossible()
{
    // The probe runs once per process and its answer is kept. The process id in the name keeps
    // test programs running side by side from meeting on the same file.
    static const bool possible = [] {
        const QString folder = QDir::tempPath();
        const QString stem = QStringLiteral("undecodable-probe-%1").arg(GetCurrentProcessId());
        if (!makeUndecodableFile(folder, stem))
            return false;
        removeUndecodableFile(folder, stem);
        return true;
    }();
    return possible;
}

bool runsUnderWine()
{
    // wine's own export, absent from Windows' ntdll.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

bool symbolicLinksPossible()
{
    return false;
}
