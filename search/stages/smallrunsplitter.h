#ifndef SMALLRUNSPLITTER_H
#define SMALLRUNSPLITTER_H

#include "contentreader.h"
#include "filegroups.h"

#include <QByteArray>
#include <QtGlobal>

#include <atomic>
#include <vector>

struct CollectedFiles;
struct SearchCounters;

// Sorts a few files of one size, each no larger than one piece, into sets of
// equal content, byte for byte: for so few files that costs less than
// digesting them. Each byte is read at most once. Where the descriptors allow,
// the files are open together and read side by side, a short block first, so
// that files unlike all others are read no further; else each is read whole
// in turn, closed before the next opens, and compared with one file of every
// set found so far. One splitter per thread.
class SmallRunSplitter
{
public:
    // descriptors: how many this splitter's thread may hold at once.
    SmallRunSplitter(const CollectedFiles &files, const std::atomic<bool> &stop,
                     SearchCounters *counters, int descriptors);
    SmallRunSplitter(const SmallRunSplitter &) = delete;
    SmallRunSplitter &operator=(const SmallRunSplitter &) = delete;

    struct Run
    {
        const qint32 *begin = nullptr; // positions, ascending
        const qint32 *end = nullptr;
        qint64 size = 0;
        // In a first-folder comparison the number of files of the first
        // folder (only sets with files on both sides are kept), else -1.
        qsizetype firstFolderEnd = -1;
    };

    // Adds to sets every group of two or more files of the run with equal
    // content. Records each file as
    // it was opened in (*stamps)[pos]. A file that cannot be read, or does
    // not end at its size, is counted as unreadable and left out. Returns
    // false when the stop flag ended it.
    bool split(const Run &run, std::vector<ContentReader::Stamp> *stamps, FileGroups *sets);

    // Runs of more files than this are digested: each file would be
    // compared with too many others.
    static constexpr qsizetype maxFiles = 8;
    // The first block read side by side: most files unlike the others of
    // their size differ within it.
    static constexpr qint64 firstBlock = 4 * 1024;

private:
    struct Member
    {
        qint32 pos = 0;
        int fd = -1;
    };
    using Group = std::vector<int>; // indexes into members, ascending

    bool splitSideBySide(std::vector<ContentReader::Stamp> *stamps, FileGroups *sets);
    bool splitInTurn(std::vector<ContentReader::Stamp> *stamps, FileGroups *sets);
    void splitBlock(const Group &group, qint64 offset, qint64 length, std::vector<Group> *alike);
    void leave(int index, qint64 readUpTo, bool decided);
    void takeSets(const std::vector<Group> &groups, FileGroups *sets) const;
    bool canMatch(const Group &group) const;

    ContentReader reader;
    const std::atomic<bool> &stop;
    SearchCounters *counters;
    const qsizetype openLimit;
    qint64 size = 0;
    qsizetype firstFolderEnd = -1;
    std::vector<Member> members;
    // Per member (side by side) or per set found (in turn): bytes read.
    std::vector<QByteArray> contents;
    QByteArray content;
};

#endif
