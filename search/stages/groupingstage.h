#ifndef GROUPINGSTAGE_H
#define GROUPINGSTAGE_H

#include "memberlooks.h"

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <vector>

class FileGroups;
class SearchEngine;
struct SearchCounters;

// The last stage of a search: walks the positions in collection order, as a
// comparison of every file with every one beyond it would, and stores each
// head with the files it pairs with. The notices, the stop tests and the
// moment each group is stored come where they would come there.
//
// One pairing rule serves both comparisons: a file pairs with the files of
// its group that lie beyond it, later in collection order and, in a
// first-folder comparison, in the other folders; only the first folder's
// files are heads there. A head is handled when it is not yet stored itself
// and the first file it pairs with is not either. A file changed since its
// comparison counts as no member of its group. After each notice, the files
// the pass will ask about until the next one are looked at on all threads
// at once.
class GroupingStage
{
public:
    using Notice = std::function<void()>;
    // The head, then its members, in the order to store, and the names
    // each file has (its hard links), in the same order.
    using Store =
        std::function<void(const std::vector<qint32> &group, const std::vector<qint32> &links)>;

    // firstCount: in a first-folder comparison the number of files of the
    // first folder, else -1. depthAll: a head takes every file it pairs
    // with, else only the first.
    GroupingStage(const SearchEngine &engine, qsizetype firstCount, bool depthAll,
                  const std::atomic<bool> &stop, SearchCounters *counters);

    void run(const Notice &notice, const Store &store);

private:
    // The index in the groups' member list of the first file that the file
    // at pos pairs with, or the end of its group.
    qint32 firstPartner(qint32 pos, qint32 group) const;
    void lookAhead(qsizetype begin, qsizetype end);
    void pairAt(qint32 pos, const Store &store);

    const FileGroups &groups;
    const bool depthAll;
    const std::atomic<bool> &stop;
    qsizetype noticeEnd = 0; // notices come over positions [0, noticeEnd)
    qsizetype headEnd = 0;   // heads are at positions [0, headEnd)
    qint32 farFrom = 0;      // no file pairs with one below this
    MemberLooks looks;
    std::vector<qint32> groupOf;  // per position, its group or -1
    std::vector<bool> stored;     // per position
    std::vector<qint32> listedIn; // per group, the last stretch that looked ahead at it
    qint32 stretch = 0;
    std::vector<qint32> asked;
    std::vector<qint32> group;
    std::vector<qint32> groupLinks;
};

#endif
