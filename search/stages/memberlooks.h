#ifndef MEMBERLOOKS_H
#define MEMBERLOOKS_H

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <vector>

struct SearchCounters;

// The last look at each member of a group before the group is stored: is
// the file still the one compared, as it was then? One file status each.
// The grouping pass asks in collection order on one thread; the files it
// will ask about until its next notice can be looked at beforehand on every
// search thread, and each answer is handed out when the pass asks.
class MemberLooks
{
public:
    // Whether the file at pos is still the one compared, as it was then;
    // *links: the names it has now. Called on any search thread.
    using Check = std::function<bool(qint32 pos, qint32 *links)>;

    MemberLooks(const Check &check, qsizetype fileCount, SearchCounters *counters,
                const std::atomic<bool> &stop);

    // Looks at the files at positions not looked at yet, in collection
    // order, on all search threads; at no further one once the stop flag is
    // set. positions may be in any order and repeat; it is used up.
    void lookAhead(std::vector<qint32> *positions);
    // Whether the file at pos is unchanged, looked at now if not yet. A
    // changed file counts as left out when it is first asked about, so the
    // figures are those of a pass that looks at each file as it asks.
    bool unchanged(qint32 pos);
    // The names the file at pos had when it was looked at (its hard links).
    qint32 linksAt(qint32 pos) const { return links[size_t(pos)]; }

private:
    enum class Look : char { NotYet, Unchanged, Changed, ChangedCounted };

    Look lookAt(qint32 pos);

    const Check &check;
    SearchCounters *counters;
    const std::atomic<bool> &stop;
    const int threads;
    std::vector<Look> looks; // per position
    // Per position, written with its look: the status that look reads
    // gives them for nothing.
    std::vector<qint32> links;
};

#endif
