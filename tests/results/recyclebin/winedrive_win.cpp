/*
 * Maps a free drive letter to a folder by sending wine's mount manager a control request, and
 * sends the same request without a folder to take the letter away. The manager is given a host
 * path, so the Windows path is converted first. For a test file the steps run in order: wine
 * present, drive mapped, type confirmed, content written; the first that fails stores its reason
 * and ends the rest.
 */
#include "winedrive.h"

#include "filesystemfixtures.h"
#include "testsandbox.h"

#include <QByteArray>
#include <QDir>
#include <QTest>

#include <qt_windows.h>
#include <winioctl.h>

namespace {

// wine's mount manager, as its drive settings use it: the drive letter
// with its type and the host folder it shows, or none to take it away.
struct WineUnixDrive
{
    ULONG size;
    ULONG type;
    ULONG fsType;
    DWORD serial;
    ULONGLONG unixDevice;
    WCHAR letter;
    // Offsets count bytes from the start of the request; 0 stands for no string.
    USHORT mountPointOffset;
    USHORT deviceOffset;
    USHORT labelOffset;
};
const DWORD defineUnixDrive =
    CTL_CODE(0x6d, 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);

bool defineWineDrive(wchar_t letter, UINT type, const QByteArray &hostFolder)
{
    const HANDLE manager =
        CreateFileW(L"\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (manager == INVALID_HANDLE_VALUE)
        return false;
    QByteArray request(sizeof(WineUnixDrive), '\0');
    if (!hostFolder.isEmpty())
        request += hostFolder + '\0';
    // Taken only after the path is appended, since growing the array can move its buffer.
    auto *drive = reinterpret_cast<WineUnixDrive *>(request.data());
    // Covers the structure, the path and its terminator: for /tmp/a that is 32 + 6 + 1 = 39 bytes.
    drive->size = ULONG(request.size());
    drive->type = type;
    drive->letter = wchar_t(towlower(letter));
    drive->mountPointOffset = hostFolder.isEmpty() ? 0 : USHORT(sizeof(WineUnixDrive));
    DWORD returned = 0;
    const bool done = DeviceIoControl(manager, defineUnixDrive, request.data(),
                                      DWORD(request.size()), nullptr, 0, &returned, nullptr);
    CloseHandle(manager);
    return done;
}

// The host's path of a folder under wine.
QByteArray hostPathOf(const QString &path)
{
    using ToUnix = char *(CDECL *)(const wchar_t *);
    const auto toUnix = reinterpret_cast<ToUnix>(reinterpret_cast<void *>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    // Only wine's kernel32 exports this function; without it the empty result keeps the drive
    // unmapped.
    if (!toUnix)
        return {};
    const QString native = QDir::toNativeSeparators(path);
    char *unixPath = toUnix(reinterpret_cast<const wchar_t *>(native.utf16()));
    if (!unixPath)
        return {};
    const QByteArray result(unixPath);
    HeapFree(GetProcessHeap(), 0, unixPath);
    return result;
}

} // namespace

WineDrive::WineDrive(unsigned int type, const QString &folder)
{
    const DWORD used = GetLogicalDrives();
    // Tries T down to E against the bit mask, where A is bit 0 and T bit 19. With all of them in
    // use letter stays 0 and nothing is mapped.
    for (wchar_t candidate = L'T'; candidate > L'D'; --candidate) {
        if (!(used & (1u << (candidate - L'A')))) {
            letter = char16_t(candidate);
            break;
        }
    }
    const QByteArray host = hostPathOf(folder);
    mapped = letter && !host.isEmpty() && defineWineDrive(wchar_t(letter), UINT(type), host);
}

WineDrive::~WineDrive()
{
    if (mapped)
        defineWineDrive(wchar_t(letter), DRIVE_NO_ROOT_DIR, {});
}

void WineDrive::addRowsWithoutBin()
{
    QTest::addColumn<uint>("type");
    QTest::addColumn<QString>("why");
    QTest::newRow("network drive") << uint(DRIVE_REMOTE) << QStringLiteral("网络位置没有回收站");
    QTest::newRow("removable drive")
        << uint(DRIVE_REMOVABLE) << QStringLiteral("此驱动器没有回收站");
}

FileOnWineDrive::FileOnWineDrive(unsigned int type, const QString &folder, const QString &name,
                                 const QByteArray &content)
{
    if (!runsUnderWine()) {
        skip = QStringLiteral("maps a drive through wine's mount manager");
        return;
    }
    drive.emplace(type, folder);
    if (!drive->isMapped()) {
        skip = QStringLiteral("wine's mount manager took no new drive");
        return;
    }
    const std::wstring root = QDir::toNativeSeparators(drive->root()).toStdWString();
    const UINT answered = GetDriveTypeW(root.c_str());
    if (answered != UINT(type)) {
        failed = QStringLiteral("the drive answers type %1, not %2").arg(answered).arg(type);
        return;
    }
    // Set before the write, so path() names the file even when failure() reports it.
    filePath = drive->root() + name;
    if (!writeFile(filePath, content))
        failed = QStringLiteral("could not write ") + filePath;
}
