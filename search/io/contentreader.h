#ifndef CONTENTREADER_H
#define CONTENTREADER_H

#include <QByteArray>
#include <QtGlobal>

#include <atomic>
#include <memory>

struct CollectedFiles;
struct SearchCounters;

// Opens and reads collected files for the content stages. One reader per
// thread: it owns its buffer and keeps the folder of the last file open, so
// files of one folder read in a row are opened by name alone.
class ContentReader
{
public:
    enum class Outcome { Done, Unreadable, Stopped };

    // The file a descriptor was opened on, as it was then: what tells it
    // from another file that has taken its name since, and from itself
    // changed since.
    struct Stamp
    {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = -1;
        qint64 modifiedNsecs = 0;
        qint64 changedNsecs = 0;
        bool valid = false;
        // The names the file has; where stampOf read it, else 1. No part of
        // what tells one file from another.
        qint32 links = 1;
        friend bool operator==(const Stamp &a, const Stamp &b)
        {
            return a.valid == b.valid && a.device == b.device && a.inode == b.inode
                && a.size == b.size && a.modifiedNsecs == b.modifiedNsecs
                && a.changedNsecs == b.changedNsecs;
        }
    };

    // The file at path (UTF-8) now, links followed; invalid when it cannot
    // be reached.
    static Stamp stampOf(const QByteArray &path);

    // descriptors: how many this reader's thread may hold at once; below two
    // no folder is kept open.
    ContentReader(const CollectedFiles &files, const std::atomic<bool> &stop,
                  SearchCounters *counters, int descriptors);
    ~ContentReader();
    ContentReader(const ContentReader &) = delete;
    ContentReader &operator=(const ContentReader &) = delete;

    // A cheap fingerprint of equal-sized files: of the whole content when
    // small, else of its first and last pieces. Equal files give equal
    // samples; unequal ones usually differ.
    Outcome sample(qsizetype pos, quint64 *hash);
    // sample, with the file as it was opened in *stamp: for the files opened
    // once after the walk, whose identity that open gives.
    Outcome sample(qsizetype pos, quint64 *hash, Stamp *stamp);

    // The MD5 digest of the first `length` bytes of the file at pos, of all
    // of it when length is its size (a file that has grown since the walk is
    // then unreadable). Records the file as it was opened in *stamp.
    struct Digest
    {
        quint64 high = 0;
        quint64 low = 0;
        friend bool operator==(const Digest &a, const Digest &b)
        {
            return a.high == b.high && a.low == b.low;
        }
        friend bool operator<(const Digest &a, const Digest &b)
        {
            return a.high != b.high ? a.high < b.high : a.low < b.low;
        }
    };
    Outcome digestHead(qsizetype pos, qint64 length, Digest *digest, Stamp *stamp);
    // The first `length` bytes of the file at pos, read as digestHead reads
    // them, into *data (made large enough); counted as digested.
    Outcome readHead(qsizetype pos, qint64 length, QByteArray *data, Stamp *stamp);
    static Digest md5Of(const char *data, qint64 length);

    // A descriptor of the regular file at pos, or -1 when it cannot be opened
    // for reading or is no longer the file the walk found there (a link to
    // another file put in its place). sequential: the file is to be read
    // from start to end.
    int open(qsizetype pos, Stamp *stamp, bool sequential = false);
    // Reads until length bytes or the end of the file; bytes read, or -1 on
    // a read error.
    qint64 readFully(int fd, qint64 offset, char *data, qint64 length);
    void close(int fd);

    static constexpr qint64 wholeSampleLimit = 16 * 1024;
    static constexpr qint64 edgeSampleSize = 4 * 1024;

private:
    // Each platform's own: the folder kept open and its descriptor (POSIX),
    // the handles open (Windows). It is defined, with the constructor, the
    // destructor, stampOf, open, readAt and close, in contentreader_posix.cpp
    // and contentreader_win.cpp.
    struct State;

    qint64 readAt(int fd, qint64 offset, char *data, qint64 length);

    const CollectedFiles &files;
    const std::atomic<bool> &stop;
    SearchCounters *counters;
    QByteArray buffer;
    qint64 unreported = 0; // sampled bytes not yet added to the counters
    // Made once per reader, which is made once per thread: no file costs an
    // allocation of it.
    std::unique_ptr<State> state;
};

#endif
