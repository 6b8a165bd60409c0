#ifndef SEARCHENGINE_H
#define SEARCHENGINE_H

#include "collectedfiles.h"
#include "keyclasses.h"
#include "walkfilter.h"

#include <QStringList>

#include <atomic>
#include <vector>

struct SearchCounters;
struct SearchSettings;

// Everything a search does before it stores groups: the walk, dropping
// second paths of one physical file, and the sets of equal keys. Each step
// returns false when the stop flag ended it.
class SearchEngine
{
public:
    SearchEngine(const SearchSettings &settings, const std::atomic<bool> &stop, SearchCounters *counters);

    bool collect(const QStringList &folders);
    // boundary: in a first-folder comparison the number of files of the first
    // folder (only sets that cross it matter), else -1.
    bool buildClasses(qsizetype boundary);

    const CollectedFiles &files() const { return collected; }
    const KeyClasses &classes() const { return keyClasses; }

    struct SizeEntry
    {
        qint64 size;
        qint32 pos;
    };

private:
    bool dropSecondPaths();
    bool buildContentClasses(qsizetype boundary);
    void buildNameClasses();

    const bool byDigest;
    const WalkFilter filter;
    const int threads;
    const std::atomic<bool> &stop;
    SearchCounters *counters;
    CollectedFiles collected;
    std::vector<SizeEntry> sizeOrder; // all positions, equal sizes adjacent
    KeyClasses keyClasses;
};

#endif
