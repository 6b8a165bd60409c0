/*
 * Reads collected files by position and turns their content into a seeded sample hash or an MD5
 * digest. A read opens the file, fills a reusable buffer, closes the descriptor and then counts
 * the bytes, at once for digests and in batches for samples. The stop flag is looked at only after
 * the read, so a Stopped outcome still comes with a filled result.
 */
#include "contentreader.h"

#include "collectedfiles.h"
#include "searchcounters.h"

#include <QCryptographicHash>
#include <QHashFunctions>

#include <cstring>

namespace {

constexpr size_t sampleSeed = 0x5eed5eedU;
constexpr qint64 reportEvery = 1 << 20;

} // namespace

qint64 ContentReader::readFully(int fd, qint64 offset, char *data, qint64 length)
{
    qint64 got = 0;
    while (got < length) {
        const qint64 n = readAt(fd, offset + got, data + got, length - got);
        if (n < 0)
            return -1;
        // The end of the file is no error: the short count is returned, and the caller compares it
        // with what it expected.
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

ContentReader::Digest ContentReader::md5Of(const char *data, qint64 length)
{
    // Each half is copied in the machine's byte order, so sorting by < may differ between machines
    // while equality does not.
    const QByteArray md5 = QCryptographicHash::hash(QByteArrayView(data, length), QCryptographicHash::Md5);
    Digest digest;
    std::memcpy(&digest.high, md5.constData(), 8);
    std::memcpy(&digest.low, md5.constData() + 8, 8);
    return digest;
}

ContentReader::Outcome ContentReader::digestHead(qsizetype pos, qint64 length, Digest *digest, Stamp *stamp)
{
    const Outcome outcome = readHead(pos, length, &buffer, stamp);
    if (outcome != Outcome::Unreadable)
        *digest = md5Of(buffer.constData(), length);
    return outcome;
}

ContentReader::Outcome ContentReader::readHead(qsizetype pos, qint64 length, QByteArray *data, Stamp *stamp)
{
    const qint64 size = files.fileAt(pos).size;
    const int fd = open(pos, stamp, true);
    if (fd < 0)
        return Outcome::Unreadable;
    // One byte more than the whole tells a file that grew since the walk.
    const qint64 wanted = length == size ? length + 1 : length;
    if (data->size() < wanted)
        data->resize(wanted);
    const qint64 got = readFully(fd, 0, data->data(), wanted);
    close(fd);
    // A 100-byte file read whole asks for 101 bytes: 101 means it grew, 99 that it shrank, -1 a
    // read error, and all three are refused. With length below the size no extra byte is asked
    // for, so growth goes unnoticed here.
    if (got != length)
        return Outcome::Unreadable;
    counters->add(counters->bytesDigested, got);
    return stop.load(std::memory_order_relaxed) ? Outcome::Stopped : Outcome::Done;
}

ContentReader::Outcome ContentReader::sample(qsizetype pos, quint64 *hash)
{
    return sample(pos, hash, nullptr);
}

ContentReader::Outcome ContentReader::sample(qsizetype pos, quint64 *hash, Stamp *stamp)
{
    const qint64 size = files.fileAt(pos).size;
    const int fd = open(pos, stamp);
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
        // Growth is not refused here: a 100-byte file that has grown gives 101 bytes, and both the
        // extra byte and the count enter the hash.
        got = readFully(fd, 0, data, wanted);
        failed = got < 0;
    } else {
        // Files sampled this way are larger than 16 KiB by the walk's size, so the two 4 KiB
        // pieces cannot overlap and the tail's offset is never negative.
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
