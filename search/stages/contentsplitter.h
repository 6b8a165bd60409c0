#ifndef CONTENTSPLITTER_H
#define CONTENTSPLITTER_H

#include "contentreader.h"
#include "filegroups.h"

#include <QtGlobal>

#include <atomic>
#include <vector>

struct CollectedFiles;
struct SearchCounters;

// Sorts files of one size into sets of equal content. The files are read
// side by side, piece by piece, each piece once: compared byte for byte with
// that of the first file still alike, and the pieces of the others told
// apart by their MD5 digests. A file that no other file equals any more is
// read no further. Equal content is what equal MD5 digests stand for, so the
// sets are those of equal digests. One splitter per thread.
class ContentSplitter
{
public:
    // descriptors: how many this splitter's thread may hold at once.
    ContentSplitter(const CollectedFiles &files, const std::atomic<bool> &stop,
                    SearchCounters *counters, int descriptors);
    ContentSplitter(const ContentSplitter &) = delete;
    ContentSplitter &operator=(const ContentSplitter &) = delete;

    // One range of the files of one size to compare.
    struct Task
    {
        const qint32 *begin = nullptr; // positions the walk saw with this size, ascending
        const qint32 *end = nullptr;
        qint64 size = 0;
        qint64 from = 0;
        qint64 to = 0;
        // In a first-folder comparison the number of files of the first
        // folder (only sets with files on both sides are followed), else -1.
        qsizetype firstFolderEnd = -1;
        // Set when another range of the same files has shown that none match.
        const std::atomic<bool> *abandon = nullptr;
        // The first range of these files read here: it counts them as
        // compared (or unreadable) when it is done with them.
        bool countsFiles = true;
    };

    // Adds to sets every group of two or more files whose bytes in the
    // task's range are equal. A file
    // that cannot be read there is left out, and one that does not end at
    // exactly its size when the range ends there. Once abandon is set, it
    // ends with no set. Returns false when the stop flag ended it.
    bool split(const Task &task, FileGroups *sets);

    // Per position, each file as it was first opened for the comparison: a
    // file opened again must still be so, or it is left out.
    void checkStampsAgainst(const std::vector<ContentReader::Stamp> *stampStore)
    {
        stamps = stampStore;
    }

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

    Group takeTask(const Task &task);
    void splitPiece(const Group &group, qint64 offset, qint64 length, std::vector<Group> *alike);
    void takeSets(const std::vector<Group> &alike, FileGroups *sets);
    bool readPiece(Member &member, qint64 offset, qint64 length, char *data);
    bool canMatch(const Group &group) const;
    void leave(int index, qint64 readUpTo, bool decided);

    ContentReader reader;
    const std::atomic<bool> &stop;
    SearchCounters *counters;
    std::vector<char> first;
    std::vector<char> other;
    std::vector<Member> members;
    using Deviant = std::pair<ContentReader::Digest, int>; // a piece's digest, its member
    std::vector<Deviant> deviants;
    std::vector<qint32> setMembers;
    qint64 size = 0;
    qint64 rangeEnd = 0;
    bool countsFiles = true; // the first range read here counts its files as digested or unreadable
    qsizetype firstFolderEnd = -1;
    bool keepOpen = false;
    qsizetype openLimit = maxOpenFiles; // files kept open at once, the folder aside
    const std::vector<ContentReader::Stamp> *stamps = nullptr;
};

#endif
