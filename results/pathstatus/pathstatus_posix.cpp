/*
 * Resolves a path through PathPlace into a folder descriptor and a name, then makes one system
 * call relative to that folder, to stat the file or open it. Failures come back as a Missing
 * status or false, without the reason. desktopCanOpen alone skips PathPlace and only measures the
 * encoded path.
 */
#include "pathstatus.h"

#include "pathpieces.h"

#include <QFile>

#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/sysmacros.h>
#endif

namespace {

qint64 msecsOf(qint64 secs, qint64 nsecs)
{
    // Whole milliseconds, the rest cut off: 2 s and 345678901 ns give 2345.
    return secs * 1000 + nsecs / 1000000;
}

PathStatus::Kind kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return PathStatus::Kind::File;
    return S_ISDIR(mode) ? PathStatus::Kind::Folder : PathStatus::Kind::Other;
}

} // namespace

PathStatus pathStatus(const QString &path)
{
    PathStatus status;
    if (path.isEmpty())
        return status;
    const PathPlace place(path);
    if (!place.isReached())
        return status;
#ifdef STATX_BTIME
    // The birth time, where the file system records one, as the toolkit reads it.
    struct statx stx;
    // Flags of 0 follow a final link, so a dangling one stays Missing, as does a file whose lookup
    // is refused.
    if (::statx(place.folder(), place.name(), 0, STATX_BASIC_STATS | STATX_BTIME, &stx) != 0)
        return status;
    status.kind = kindOf(stx.stx_mode);
    status.size = qint64(stx.stx_size);
    status.modifiedMsecs = msecsOf(stx.stx_mtime.tv_sec, stx.stx_mtime.tv_nsec);
    // The kernel may leave out a field it was asked for; only the mask tells a real birth time
    // from an unfilled one.
    status.hasBirth = (stx.stx_mask & STATX_BTIME) != 0;
    if (status.hasBirth)
        status.bornMsecs = msecsOf(stx.stx_btime.tv_sec, stx.stx_btime.tv_nsec);
    if (stx.stx_mask & STATX_INO)
        status.identity = FileIdentity{quint64(makedev(stx.stx_dev_major, stx.stx_dev_minor)),
                                       quint64(stx.stx_ino), true};
#else
    struct stat st;
    if (::fstatat(place.folder(), place.name(), &st, 0) != 0)
        return status;
    status.kind = kindOf(st.st_mode);
    status.size = qint64(st.st_size);
#ifdef Q_OS_DARWIN
    status.modifiedMsecs = msecsOf(st.st_mtimespec.tv_sec, st.st_mtimespec.tv_nsec);
#else
    status.modifiedMsecs = msecsOf(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
#endif
    status.identity = FileIdentity{quint64(st.st_dev), quint64(st.st_ino), true};
#endif
    return status;
}

bool openFileForReading(QFile *file, const QString &path)
{
    const PathPlace place(path);
    if (!place.isReached())
        return false;
    // Non-blocking, so that a file swapped for a pipe cannot hang the caller.
    const int fd =
        ::openat(place.folder(), place.name(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    // On success the QFile owns fd and closes it; on failure it is still ours to close.
    if (file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
    return false;
}

bool desktopCanOpen(const QString &path)
{
    // PATH_MAX counts the ending null, hence the strict comparison, and it counts bytes: 2000
    // characters of three bytes each make 6000.
    return QFile::encodeName(path).size() < PATH_MAX;
}
