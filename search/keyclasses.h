#ifndef KEYCLASSES_H
#define KEYCLASSES_H

#include <QtGlobal>

#include <vector>

// The sets of equal keys among the collected files, by position. Members of
// one set stand together in members, in ascending position order; positions
// whose key no other file shares belong to no set.
struct KeyClasses
{
    std::vector<qint32> slotOf;   // per position: its index in members, or -1
    std::vector<qint32> members;  // positions, set after set
    std::vector<qint32> setEnd;   // per slot: one past the last slot of its set

    bool isMatched(qsizetype pos) const { return slotOf[size_t(pos)] >= 0; }
};

// Builds the sets from positions listed in key order: equal keys adjacent,
// positions ascending within a key. sameKey(a, b) tells two adjacent
// entries of the list apart.
template <typename Entry, typename PosOf, typename SameKey>
KeyClasses keyClassesFromSorted(qsizetype fileCount, const std::vector<Entry> &sorted, PosOf posOf,
                                SameKey sameKey)
{
    KeyClasses classes;
    classes.slotOf.assign(size_t(fileCount), -1);
    size_t begin = 0;
    while (begin < sorted.size()) {
        size_t end = begin + 1;
        while (end < sorted.size() && sameKey(sorted[begin], sorted[end]))
            ++end;
        if (end - begin >= 2) {
            const auto setEnd = qint32(classes.members.size() + (end - begin));
            for (size_t i = begin; i < end; ++i) {
                const qint32 pos = posOf(sorted[i]);
                classes.slotOf[size_t(pos)] = qint32(classes.members.size());
                classes.members.push_back(pos);
                classes.setEnd.push_back(setEnd);
            }
        }
        begin = end;
    }
    return classes;
}

#endif
