#ifndef KEYRUNS_H
#define KEYRUNS_H

#include <QtGlobal>

#include <cstddef>
#include <vector>

// Calls take(begin, end) for every run [begin, end) of adjacent entries of
// sorted whose keys are equal, as sameKey(first entry of the run, entry)
// tells, in order.
template <typename Entry, typename SameKey, typename Take>
void forEachEqualRun(const std::vector<Entry> &sorted, SameKey sameKey, Take take)
{
    size_t begin = 0;
    while (begin < sorted.size()) {
        size_t end = begin + 1;
        while (end < sorted.size() && sameKey(sorted[begin], sorted[end]))
            ++end;
        take(begin, end);
        begin = end;
    }
}

// Whether count files of equal keys can hold a reported pair: two files at
// all, or in a first-folder comparison (firstFolderEnd, the end of the first
// folder's files in collection order, not negative) one on each side of it.
// posOf(i) is the position of the i-th of them.
template <typename PosOf>
bool canHoldPair(size_t count, qsizetype firstFolderEnd, PosOf posOf)
{
    if (count < 2)
        return false;
    if (firstFolderEnd < 0)
        return true;
    bool inFirst = false;
    bool inOthers = false;
    for (size_t i = 0; i < count; ++i) {
        if (posOf(i) < firstFolderEnd)
            inFirst = true;
        else
            inOthers = true;
    }
    return inFirst && inOthers;
}

#endif
