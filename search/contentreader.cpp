#include "contentreader.h"

#include "collectedfiles.h"
#include "searchcounters.h"

#include <QFile>
#include <QHashFunctions>

#include <algorithm>
#include <vector>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr size_t sampleSeed = 0x5eed5eedU;
constexpr qint64 reportEvery = 1 << 20;

#ifndef Q_OS_UNIX
// Without descriptors of our own, files are the toolkit's, kept by number.
// A reader may hold several at once and close them in any order.
std::vector<QFile *> &openFiles()
{
    thread_local std::vector<QFile *> files;
    return files;
}
#endif

} // namespace

ContentReader::ContentReader(const CollectedFiles &files, const std::atomic<bool> &stop,
                             SearchCounters *counters)
    : files(files), stop(stop), counters(counters)
{
}

ContentReader::~ContentReader()
{
    counters->add(counters->bytesDigested, unreported);
#ifdef Q_OS_UNIX
    if (dirFd >= 0)
        ::close(dirFd);
#endif
}

int ContentReader::open(qsizetype pos, Stamp *stamp, bool sequential)
{
#ifdef Q_OS_UNIX
    const quint32 dir = files.files[size_t(pos)].dir;
    if (dirFd < 0 || dir != openDir) {
        if (dirFd >= 0)
            ::close(dirFd);
        openDir = dir;
        dirFd = ::open(files.dirs[dir].utf8Path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    const QByteArrayView entry = files.nameAt(pos);
    name = QByteArray(entry.data(), entry.size());
    // Non-blocking and checked to be a regular file: an entry swapped for a
    // pipe since the walk must neither hang nor be read.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    const int fd = dirFd >= 0 ? ::openat(dirFd, name.constData(), flags)
                              : ::open(files.utf8PathAt(pos).constData(), flags);
    struct stat st;
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        return -1;
    }
    if (fd >= 0) {
        if (stamp)
            *stamp = Stamp{quint64(st.st_dev), quint64(st.st_ino)};
        if (sequential)
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    return fd;
#else
    Q_UNUSED(sequential);
    auto *file = new QFile(files.pathAt(pos));
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        return -1;
    }
    if (stamp)
        *stamp = Stamp{};
    std::vector<QFile *> &open = openFiles();
    const auto slot = std::find(open.begin(), open.end(), nullptr);
    if (slot != open.end()) {
        *slot = file;
        return int(slot - open.begin());
    }
    open.push_back(file);
    return int(open.size() - 1);
#endif
}

// Bytes read (0 at the end), or -1 on a read error.
qint64 ContentReader::readAt(int fd, qint64 offset, char *data, qint64 length)
{
#ifdef Q_OS_UNIX
    for (;;) {
        const ssize_t got = ::pread(fd, data, size_t(length), off_t(offset));
        if (got >= 0 || errno != EINTR)
            return got;
    }
#else
    QFile *file = openFiles()[size_t(fd)];
    if (!file->seek(offset))
        return -1;
    return file->read(data, length);
#endif
}

qint64 ContentReader::readFully(int fd, qint64 offset, char *data, qint64 length)
{
    qint64 got = 0;
    while (got < length) {
        const qint64 n = readAt(fd, offset + got, data + got, length - got);
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

void ContentReader::close(int fd)
{
#ifdef Q_OS_UNIX
    ::close(fd);
#else
    delete openFiles()[size_t(fd)];
    openFiles()[size_t(fd)] = nullptr;
#endif
}

ContentReader::Outcome ContentReader::sample(qsizetype pos, quint64 *hash)
{
    const qint64 size = files.fileAt(pos).size;
    const int fd = open(pos, nullptr);
    if (fd < 0)
        return Outcome::Unreadable;
    const bool whole = size <= wholeSampleLimit;
    // One byte more than expected tells a file that grew since the walk.
    const qint64 wanted = whole ? size + 1 : 2 * edgeSampleSize;
    if (buffer.size() < wanted)
        buffer.resize(qMax<qint64>(wanted, 2 * edgeSampleSize));
    char *data = buffer.data();
    qint64 got = 0;
    bool failed = false;
    if (whole) {
        got = readFully(fd, 0, data, wanted);
        failed = got < 0;
    } else {
        const qint64 head = readAt(fd, 0, data, edgeSampleSize);
        const qint64 tail = readAt(fd, size - edgeSampleSize, data + edgeSampleSize, edgeSampleSize);
        failed = head < 0 || tail < 0;
        got = failed ? 0 : head + tail;
    }
    close(fd);
    if (failed)
        return Outcome::Unreadable;
    // Samples are small and many: their bytes are published in sums, so the
    // threads do not take turns at one counter for every file.
    unreported += got;
    if (unreported >= reportEvery) {
        counters->add(counters->bytesDigested, unreported);
        unreported = 0;
    }
    *hash = qHashBits(data, size_t(got), sampleSeed) ^ quint64(got);
    return stop.load(std::memory_order_relaxed) ? Outcome::Stopped : Outcome::Done;
}
