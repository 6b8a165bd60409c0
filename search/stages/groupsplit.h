#ifndef GROUPSPLIT_H
#define GROUPSPLIT_H

#include "filegroups.h"
#include "keyruns.h"

#include <QtGlobal>

#include <vector>

// A group member read by a stage, with the key the stage found for it; a
// group below 0 marks one that could not be read.
template <typename Key>
struct KeyedMember
{
    Key key{};
    qint32 group = 0;
    qint32 pos = 0;

    bool read() const { return group >= 0; }
    // Members by group, then key, then position: the order splitByKey takes.
    friend bool operator<(const KeyedMember &a, const KeyedMember &b)
    {
        if (a.group != b.group)
            return a.group < b.group;
        if (!(a.key == b.key))
            return a.key < b.key;
        return a.pos < b.pos;
    }
    friend bool sameKey(const KeyedMember &a, const KeyedMember &b)
    {
        return a.group == b.group && a.key == b.key;
    }
};

// Calls take(first, last) for each run [first, last) of sorted members of
// one group and one key that can hold a pair, and skip(first, last) for the
// others.
template <typename Key, typename Take, typename Skip>
void forEachKeyRun(const std::vector<KeyedMember<Key>> &sorted, qsizetype firstFolderEnd, Take take,
                   Skip skip)
{
    forEachEqualRun(
        sorted, [](const KeyedMember<Key> &a, const KeyedMember<Key> &b) { return sameKey(a, b); },
        [&](size_t begin, size_t end) {
            if (canHoldPair(end - begin, firstFolderEnd,
                            [&](size_t i) { return sorted[begin + i].pos; }))
                take(begin, end);
            else
                skip(begin, end);
        });
}

#endif
