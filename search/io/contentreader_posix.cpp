// The file access of the content stages on POSIX systems: descriptors of
// their own, opened relative to the folder kept open.
#include "contentreader.h"

#include "collectedfiles.h"
#include "descriptors_posix.h"
#include "searchcounters.h"
#include "testhooks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <limits>

namespace {

qint64 nsecsOf(const struct timespec &t)
{
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

ContentReader::Stamp stampFromStat(const struct stat &st)
{
    ContentReader::Stamp stamp;
    stamp.device = quint64(st.st_dev);
    stamp.inode = reportedInode(stamp.device, quint64(st.st_ino));
    stamp.size = qint64(st.st_size);
    stamp.links = qint32(std::min<nlink_t>(st.st_nlink, std::numeric_limits<qint32>::max()));
#ifdef Q_OS_DARWIN
    stamp.modifiedNsecs = nsecsOf(st.st_mtimespec);
    stamp.changedNsecs = nsecsOf(st.st_ctimespec);
#else
    stamp.modifiedNsecs = nsecsOf(st.st_mtim);
    stamp.changedNsecs = nsecsOf(st.st_ctim);
#endif
    stamp.valid = true;
    return stamp;
}

// A hint that the file is read from start to end, where the system takes one.
void adviseSequential(int fd)
{
#ifdef Q_OS_DARWIN
    Q_UNUSED(fd);
#else
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
}

} // namespace

struct ContentReader::State
{
    explicit State(bool keepFolderOpen)
        : keepFolderOpen(keepFolderOpen)
    {
    }
    ~State()
    {
        if (dirFd >= 0)
            ::close(dirFd);
    }

    const bool keepFolderOpen;
    quint32 heldFolder = 0; // the walked folder whose descriptor is dirFd
    int dirFd = -1;
    QByteArray name; // of the entry opened, ended by a 0 for the system
};

ContentReader::ContentReader(const CollectedFiles &files, const std::atomic<bool> &stop,
                             SearchCounters *counters, int descriptors)
    : files(files)
    , stop(stop)
    , counters(counters)
    , state(std::make_unique<State>(descriptors >= 2))
{
}

ContentReader::~ContentReader()
{
    counters->add(counters->bytesDigested, unreported);
}

ContentReader::Stamp ContentReader::stampOf(const QByteArray &path)
{
    struct stat st;
    if (path.size() < PATH_MAX) {
        if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
            return Stamp{};
        return stampFromStat(st);
    }
    // Too long for one call: its folder is opened a piece at a time.
    const qsizetype slash = path.lastIndexOf('/');
    static const std::atomic<bool> noStop{false};
    const int dirFd = openWaiting(AT_FDCWD, path.left(slash).constData(),
                                  O_RDONLY | O_DIRECTORY | O_CLOEXEC, noStop);
    if (dirFd < 0)
        return Stamp{};
    const bool found =
        ::fstatat(dirFd, path.constData() + slash + 1, &st, 0) == 0 && S_ISREG(st.st_mode);
    ::close(dirFd);
    return found ? stampFromStat(st) : Stamp{};
}

int ContentReader::open(qsizetype pos, Stamp *stamp, bool sequential)
{
    State &s = *state;
    const quint32 folder = files.files[size_t(pos)].folder;
    if (s.keepFolderOpen && (s.dirFd < 0 || folder != s.heldFolder)) {
        const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
        int next = -1;
        // A folder below the one open is opened from it, by its name: in a
        // deep tree its whole path would cost the depth to make and resolve.
        if (s.dirFd >= 0 && files.folders[folder].parent == qint32(s.heldFolder)) {
            const QByteArrayView sub = files.folderNameAt(folder);
            s.name = QByteArray(sub.data(), sub.size());
            next = openWaiting(s.dirFd, s.name.constData(), flags, stop);
        } else {
            next = openWaiting(AT_FDCWD, files.folderUtf8Path(folder).constData(), flags, stop);
        }
        if (s.dirFd >= 0)
            ::close(s.dirFd);
        s.heldFolder = folder;
        s.dirFd = next;
    }
    const QByteArrayView entry = files.nameAt(pos);
    s.name = QByteArray(entry.data(), entry.size());
    // Non-blocking and checked to be a regular file: an entry swapped for a
    // pipe since the walk must neither hang nor be read.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    const int fd = s.dirFd >= 0
        ? openWaiting(s.dirFd, s.name.constData(), flags, stop)
        : openWaiting(AT_FDCWD, files.utf8PathAt(pos).constData(), flags, stop);
    struct stat st;
    const ListedFile &listed = files.fileAt(pos);
    // Checked on the descriptor itself, so nothing can be swapped in between.
    // A file not yet opened has no identity to check: this open gives it.
    if (fd >= 0
        && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)
            || (!listed.unopened
                && (quint64(st.st_dev) != listed.device
                    || reportedInode(quint64(st.st_dev), quint64(st.st_ino)) != listed.inode)))) {
        ::close(fd);
        return -1;
    }
    if (fd >= 0) {
        if (stamp)
            *stamp = stampFromStat(st);
        if (sequential)
            adviseSequential(fd);
    }
    return fd;
}

// Bytes read (0 at the end), or -1 on a read error.
qint64 ContentReader::readAt(int fd, qint64 offset, char *data, qint64 length)
{
    runReadHook();
    for (;;) {
        const ssize_t got = ::pread(fd, data, size_t(length), off_t(offset));
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

void ContentReader::close(int fd)
{
    ::close(fd);
}
