#ifndef KEYCLASSES_H
#define KEYCLASSES_H

#include "keyruns.h"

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
    forEachEqualRun(sorted, sameKey, [&](size_t begin, size_t end) {
        if (end - begin < 2)
            return;
        const auto setEnd = qint32(classes.members.size() + (end - begin));
        for (size_t i = begin; i < end; ++i) {
            const qint32 pos = posOf(sorted[i]);
            classes.slotOf[size_t(pos)] = qint32(classes.members.size());
            classes.members.push_back(pos);
            classes.setEnd.push_back(setEnd);
        }
    });
    return classes;
}

#endif
