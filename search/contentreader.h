#ifndef CONTENTREADER_H
#define CONTENTREADER_H

#include <QByteArray>
#include <QtGlobal>

#include <atomic>

struct CollectedFiles;
struct SearchCounters;

// Reads the content of collected files for the digest stages, in large
// pieces, polling the stop flag between pieces. One reader per thread: it
// owns its buffer and keeps the folder of the last file open, so files of
// one folder read in a row are opened by name alone.
class ContentReader
{
public:
    enum class Outcome { Done, Unreadable, Stopped };

    ContentReader(const CollectedFiles &files, const std::atomic<bool> &stop, SearchCounters *counters);
    ~ContentReader();
    ContentReader(const ContentReader &) = delete;
    ContentReader &operator=(const ContentReader &) = delete;

    // A cheap fingerprint of equal-sized files: of the whole content when
    // small, else of its first and last pieces. Equal files give equal
    // samples; unequal ones usually differ.
    Outcome sample(qsizetype pos, quint64 *hash);

    // The MD5 of the whole content, from the first byte to the end.
    Outcome md5(qsizetype pos, QByteArray *digest);

    static constexpr qint64 wholeSampleLimit = 16 * 1024;
    static constexpr qint64 edgeSampleSize = 4 * 1024;

private:
    int open(qsizetype pos);
    qint64 readAt(int fd, qint64 offset, char *data, qint64 length);
    void close(int fd);

    const CollectedFiles &files;
    const std::atomic<bool> &stop;
    SearchCounters *counters;
    QByteArray buffer;
    QByteArray name;
    quint32 openDir = 0;
    int dirFd = -1;
};

#endif
