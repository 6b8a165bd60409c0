#include "contentreader.h"

#include "searchcounters.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHashFunctions>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr qint64 readPiece = 1 << 20;
constexpr size_t sampleSeed = 0x5eed5eedU;

// An open file for reading at offsets; closed with the object.
class InputFile
{
public:
    explicit InputFile(const QByteArray &utf8Path)
    {
#ifdef Q_OS_UNIX
        // Non-blocking and checked to be a regular file: an entry swapped for
        // a pipe since the walk must neither hang nor be read.
        fd = ::open(utf8Path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        struct stat st;
        if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
            ::close(fd);
            fd = -1;
        }
        if (fd >= 0)
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#else
        file.setFileName(QString::fromUtf8(utf8Path));
        opened = file.open(QIODevice::ReadOnly);
#endif
    }
    ~InputFile()
    {
#ifdef Q_OS_UNIX
        if (fd >= 0)
            ::close(fd);
#endif
    }
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;

    bool isOpen() const
    {
#ifdef Q_OS_UNIX
        return fd >= 0;
#else
        return opened;
#endif
    }

    // Bytes read (0 at the end), or -1 on a read error.
    qint64 readAt(qint64 offset, char *data, qint64 length)
    {
#ifdef Q_OS_UNIX
        for (;;) {
            const ssize_t got = ::pread(fd, data, size_t(length), off_t(offset));
            if (got >= 0 || errno != EINTR)
                return got;
        }
#else
        if (!file.seek(offset))
            return -1;
        return file.read(data, length);
#endif
    }

private:
#ifdef Q_OS_UNIX
    int fd = -1;
#else
    QFile file;
    bool opened = false;
#endif
};

} // namespace

ContentReader::ContentReader(const std::atomic<bool> &stop, SearchCounters *counters)
    : stop(stop), counters(counters)
{
}

ContentReader::Outcome ContentReader::sample(const QByteArray &utf8Path, qint64 size, quint64 *hash)
{
    InputFile file(utf8Path);
    if (!file.isOpen())
        return Outcome::Unreadable;
    const bool whole = size <= wholeSampleLimit;
    const qint64 wanted = whole ? size + 1 : 2 * edgeSampleSize;
    if (buffer.size() < wanted)
        buffer.resize(qMax<qint64>(wanted, 2 * edgeSampleSize));
    char *data = buffer.data();
    qint64 got = 0;
    if (whole) {
        // One byte more than expected tells a file that grew since the walk.
        while (got <= size) {
            const qint64 room = qMin<qint64>(size + 1 - got, buffer.size() - got);
            if (room <= 0)
                break;
            const qint64 n = file.readAt(got, data + got, room);
            if (n < 0)
                return Outcome::Unreadable;
            if (n == 0)
                break;
            got += n;
        }
    } else {
        const qint64 head = file.readAt(0, data, edgeSampleSize);
        const qint64 tail = file.readAt(size - edgeSampleSize, data + edgeSampleSize, edgeSampleSize);
        if (head < 0 || tail < 0)
            return Outcome::Unreadable;
        got = head + tail;
    }
    counters->add(counters->bytesDigested, got);
    *hash = qHashBits(data, size_t(got), sampleSeed) ^ quint64(got);
    return stop.load(std::memory_order_relaxed) ? Outcome::Stopped : Outcome::Done;
}

ContentReader::Outcome ContentReader::md5(const QByteArray &utf8Path, QByteArray *digest)
{
    InputFile file(utf8Path);
    if (!file.isOpen())
        return Outcome::Unreadable;
    if (buffer.size() < readPiece)
        buffer.resize(readPiece);
    QCryptographicHash hash(QCryptographicHash::Md5);
    qint64 offset = 0;
    for (;;) {
        if (stop.load(std::memory_order_relaxed))
            return Outcome::Stopped;
        const qint64 got = file.readAt(offset, buffer.data(), readPiece);
        if (got < 0)
            return Outcome::Unreadable;
        if (got == 0)
            break;
        hash.addData(QByteArrayView(buffer.constData(), got));
        offset += got;
        counters->add(counters->bytesDigested, got);
    }
    *digest = hash.result();
    return Outcome::Done;
}
