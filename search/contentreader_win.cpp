// The file access of the content stages where there are no POSIX
// descriptors (Windows): the toolkit's files, kept by number.
#include "contentreader.h"

#include "collectedfiles.h"
#include "fileidentity_win.h"
#include "testhooks.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

// Opened by the system, so that the file read is the very one whose identity
// is checked; the toolkit then reads it through the same handle.
QFile *openChecked(const QString &path, const ListedFile &listed, bool sequential, FileIdentity *opened)
{
    const QString native = systemPath(path);
    const DWORD flags = sequential ? FILE_FLAG_SEQUENTIAL_SCAN : FILE_ATTRIBUTE_NORMAL;
    HANDLE handle = CreateFileW(reinterpret_cast<LPCWSTR>(native.utf16()), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    // A file swapped since the walk (for a link to another candidate, say)
    // is another file. One the walk could not identify cannot be checked.
    *opened = fileIdentityOfHandle(handle);
    if (GetFileType(handle) != FILE_TYPE_DISK || (listed.identified && *opened != listed.identity())) {
        CloseHandle(handle);
        return nullptr;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    auto *file = new QFile;
    if (!file->open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        _close(descriptor);
        delete file;
        return nullptr;
    }
    return file;
}

} // namespace

ContentReader::Stamp ContentReader::stampOf(const QByteArray &path)
{
    const QFileInfo info(QString::fromUtf8(path));
    Stamp stamp;
    if (!info.isFile())
        return stamp;
    const FileIdentity id = fileIdentity(info.filePath());
    stamp.device = id.device;
    stamp.inode = id.index;
    stamp.size = info.size();
    stamp.modifiedNsecs = info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch() * 1000000;
    stamp.changedNsecs = info.fileTime(QFileDevice::FileMetadataChangeTime).toMSecsSinceEpoch() * 1000000;
    stamp.valid = true;
    return stamp;
}

int ContentReader::open(qsizetype pos, Stamp *stamp, bool sequential)
{
    const QString path = files.pathAt(pos);
    FileIdentity opened;
    QFile *file = openChecked(path, files.fileAt(pos), sequential, &opened);
    if (!file)
        return -1;
    if (stamp) {
        // Read by path, as the later look reads it; a file swapped between
        // the open and this is not the one opened.
        *stamp = stampOf(path.toUtf8());
        if (opened.valid && (stamp->device != opened.device || stamp->inode != opened.index)) {
            delete file;
            return -1;
        }
    }
    // A reader may hold several files at once and close them in any order.
    const auto slot = std::find(openFiles.begin(), openFiles.end(), nullptr);
    if (slot != openFiles.end()) {
        *slot = file;
        return int(slot - openFiles.begin());
    }
    openFiles.push_back(file);
    return int(openFiles.size() - 1);
}

// Bytes read (0 at the end), or -1 on a read error.
qint64 ContentReader::readAt(int fd, qint64 offset, char *data, qint64 length)
{
    runReadHook();
    QFile *file = openFiles[size_t(fd)];
    if (!file->seek(offset))
        return -1;
    return file->read(data, length);
}

void ContentReader::close(int fd)
{
    delete openFiles[size_t(fd)];
    openFiles[size_t(fd)] = nullptr;
}

// No folder is kept open here; files still open when the reader goes are
// closed with it.
void ContentReader::closeFolder()
{
    for (QFile *file : openFiles)
        delete file;
    openFiles.clear();
}
