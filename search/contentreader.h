#ifndef CONTENTREADER_H
#define CONTENTREADER_H

#include <QByteArray>
#include <QtGlobal>

#include <atomic>

struct CollectedFiles;
struct SearchCounters;

// Opens and reads collected files for the content stages. One reader per
// thread: it owns its buffer and keeps the folder of the last file open, so
// files of one folder read in a row are opened by name alone.
class ContentReader
{
public:
    enum class Outcome { Done, Unreadable, Stopped };

    // What tells the file a descriptor was opened on from another one that
    // has taken its name since.
    struct Stamp
    {
        quint64 device = 0;
        quint64 inode = 0;
        friend bool operator==(const Stamp &a, const Stamp &b)
        {
            return a.device == b.device && a.inode == b.inode;
        }
    };

    ContentReader(const CollectedFiles &files, const std::atomic<bool> &stop, SearchCounters *counters);
    ~ContentReader();
    ContentReader(const ContentReader &) = delete;
    ContentReader &operator=(const ContentReader &) = delete;

    // A cheap fingerprint of equal-sized files: of the whole content when
    // small, else of its first and last pieces. Equal files give equal
    // samples; unequal ones usually differ.
    Outcome sample(qsizetype pos, quint64 *hash);

    // A descriptor of the regular file at pos, or -1 when it cannot be opened
    // for reading. sequential: the file is to be read from start to end.
    int open(qsizetype pos, Stamp *stamp, bool sequential = false);
    // Reads until length bytes or the end of the file; bytes read, or -1 on
    // a read error.
    qint64 readFully(int fd, qint64 offset, char *data, qint64 length);
    void close(int fd);

    static constexpr qint64 wholeSampleLimit = 16 * 1024;
    static constexpr qint64 edgeSampleSize = 4 * 1024;

private:
    qint64 readAt(int fd, qint64 offset, char *data, qint64 length);

    const CollectedFiles &files;
    const std::atomic<bool> &stop;
    SearchCounters *counters;
    QByteArray buffer;
    QByteArray name;
    quint32 openDir = 0;
    int dirFd = -1;
    qint64 unreported = 0; // sampled bytes not yet added to the counters
};

#endif
