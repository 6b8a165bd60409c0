#ifndef CONTENTSPLITTER_H
#define CONTENTSPLITTER_H

#include "contentreader.h"

#include <QtGlobal>

#include <atomic>
#include <vector>

struct CollectedFiles;
struct SearchCounters;

// Sorts files of one size into sets of equal content. The files are read
// side by side, piece by piece, and each piece is compared byte for byte with
// that of the first file still alike; a file that no other file equals any
// more is read no further. Equal content is what equal MD5 digests stand
// for, so the sets are those of equal digests, found without computing one.
// One splitter per thread.
class ContentSplitter
{
public:
    ContentSplitter(const CollectedFiles &files, const std::atomic<bool> &stop, SearchCounters *counters);
    ContentSplitter(const ContentSplitter &) = delete;
    ContentSplitter &operator=(const ContentSplitter &) = delete;

    // members: positions of files that the walk saw with this size, in
    // ascending order. Appends every set of two or more files whose bytes
    // from `from` up to `to` are equal, its positions ascending, each set
    // followed by -1. In a first-folder comparison (boundary >= 0) only sets
    // with files on both sides of the boundary are followed. A file that
    // cannot be read there is left out, and one that does not end at exactly
    // its size when `to` is the size. Once abandon is set (another range
    // of the same files has shown that none of them match), it ends with no
    // set. Returns false when the stop flag ended it.
    bool split(const qint32 *begin, const qint32 *end, qint64 size, qint64 from, qint64 to, qsizetype boundary,
               const std::atomic<bool> *abandon, std::vector<qint32> *sets);

    static constexpr qint64 pieceSize = 256 * 1024;
    // Beyond this many files of one size, each is opened for each piece, so
    // the searches' threads together stay within the descriptor limit.
    static constexpr qsizetype maxOpenFiles = 32;

private:
    struct Member
    {
        qint32 pos = 0;
        int fd = -1;
        bool opened = false;
        ContentReader::Stamp stamp;
    };
    using Group = std::vector<int>; // indexes into members

    void splitPiece(const Group &group, qint64 offset, qint64 length, std::vector<Group> *alike,
                    std::vector<Group> *pending);
    bool readPiece(Member &member, qint64 offset, qint64 length, char *data);
    bool canMatch(const Group &group) const;
    void leave(int index, qint64 readUpTo, bool decided);

    ContentReader reader;
    const std::atomic<bool> &stop;
    SearchCounters *counters;
    std::vector<char> first;
    std::vector<char> other;
    std::vector<Member> members;
    std::vector<std::pair<quint64, int>> deviants;
    qint64 size = 0;
    qint64 rangeEnd = 0;
    bool countsFiles = true; // the range that starts the file counts its files as digested
    qsizetype boundary = -1;
    bool keepOpen = false;
};

#endif
