// The file access of the content stages on Windows: the system's own
// handles, read at an offset in one call, and the file's status read from
// the handle, so that a file costs one open, one status and its reads.
#include "contentreader.h"

#include "collectedfiles.h"
#include "fileidentity_win.h"
#include "searchcounters.h"
#include "testhooks.h"

#include <algorithm>
#include <limits>
#include <vector>

#include <windows.h>
#include <winternl.h>

// ntdll's own read, which the compiler's <winternl.h> leaves out.
extern "C" NTSTATUS NTAPI NtReadFile(HANDLE file, HANDLE event, PIO_APC_ROUTINE apc,
                                     PVOID apcContext, PIO_STATUS_BLOCK io, PVOID buffer,
                                     ULONG length, PLARGE_INTEGER offset, PULONG key);

namespace {

constexpr NTSTATUS endOfFile = NTSTATUS(0xC0000011L);

// FILETIME, in 100 ns units since 1601, as nanoseconds.
qint64 fileTimeNsecs(const FILETIME &t)
{
    return qint64((quint64(t.dwHighDateTime) << 32) | t.dwLowDateTime) * 100;
}

} // namespace

// No folder is kept open here: a file is opened by its whole path.
struct ContentReader::State
{
    ~State()
    {
        // Files still open when the reader goes are closed with it.
        for (HANDLE handle : openHandles) {
            if (handle)
                CloseHandle(handle);
        }
    }

    // Where there are no descriptors: the handles open, by number.
    std::vector<HANDLE> openHandles;
};

ContentReader::ContentReader(const CollectedFiles &files, const std::atomic<bool> &stop,
                             SearchCounters *counters, int)
    : files(files)
    , stop(stop)
    , counters(counters)
    , state(std::make_unique<State>())
{
}

ContentReader::~ContentReader()
{
    counters->add(counters->bytesDigested, unreported);
}

ContentReader::Stamp ContentReader::stampOf(const QByteArray &path)
{
    HANDLE handle = openShared(QString::fromUtf8(path), 0, FILE_ATTRIBUTE_NORMAL);
    if (!handle)
        return Stamp{};
    BY_HANDLE_FILE_INFORMATION info;
    const bool read = GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    if (!read || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return Stamp{};
    Stamp stamp;
    stamp.device = info.dwVolumeSerialNumber;
    stamp.inode = (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    stamp.size = (qint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    stamp.modifiedNsecs = fileTimeNsecs(info.ftLastWriteTime);
    // The toolkit's change time there is the last write too.
    stamp.changedNsecs = stamp.modifiedNsecs;
    stamp.links = qint32(std::min<DWORD>(info.nNumberOfLinks, 0x7fffffff));
    stamp.valid = true;
    return stamp;
}

int ContentReader::open(qsizetype pos, Stamp *stamp, bool sequential)
{
    HANDLE handle = openShared(files.pathAt(pos), GENERIC_READ,
                               sequential ? FILE_FLAG_SEQUENTIAL_SCAN : FILE_ATTRIBUTE_NORMAL);
    if (!handle)
        return -1;
    // A file swapped since the walk (for a link to another candidate, say)
    // is another file. One whose identity was not read cannot be checked.
    // Its folder's device is the walk's: the file is still in that folder.
    const ListedFile &listed = files.fileAt(pos);
    HandleStatus status;
    if (!statusOfHandle(handle, &status) || status.directory
        || (listed.identified
            && FileIdentity{listed.device, status.index, status.index != 0} != listed.identity())) {
        CloseHandle(handle);
        return -1;
    }
    if (stamp) {
        // As stampOf reads it by path, the volume's query aside.
        *stamp = Stamp{};
        stamp->device = listed.device;
        stamp->inode = status.index;
        stamp->size = status.size;
        stamp->modifiedNsecs = status.modifiedUnits * 100;
        stamp->changedNsecs = stamp->modifiedNsecs;
        stamp->valid = true;
    }
    // A reader may hold several files at once and close them in any order.
    std::vector<HANDLE> &handles = state->openHandles;
    const auto slot = std::find(handles.begin(), handles.end(), nullptr);
    if (slot != handles.end()) {
        *slot = handle;
        return int(slot - handles.begin());
    }
    handles.push_back(handle);
    return int(handles.size() - 1);
}

// Bytes read (0 at the end), or -1 on a read error.
qint64 ContentReader::readAt(int fd, qint64 offset, char *data, qint64 length)
{
    runReadHook();
    // The system call itself, at the offset given: ReadFile with an
    // OVERLAPPED for the offset also posts a completion, which under wine
    // is one more call to its server for every read.
    IO_STATUS_BLOCK io{};
    LARGE_INTEGER at;
    at.QuadPart = offset;
    const ULONG wanted = ULONG(std::min<qint64>(length, std::numeric_limits<ULONG>::max() / 2));
    const NTSTATUS status = NtReadFile(state->openHandles[size_t(fd)], nullptr, nullptr, nullptr,
                                       &io, data, wanted, &at, nullptr);
    if (status == endOfFile)
        return 0;
    if (status < 0)
        return -1;
    return qint64(io.Information);
}

void ContentReader::close(int fd)
{
    CloseHandle(state->openHandles[size_t(fd)]);
    state->openHandles[size_t(fd)] = nullptr;
}
