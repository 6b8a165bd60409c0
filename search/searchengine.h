#ifndef SEARCHENGINE_H
#define SEARCHENGINE_H

#include "collectedfiles.h"
#include "contentreader.h"
#include "keyclasses.h"
#include "walkfilter.h"

#include <QStringList>

#include <atomic>
#include <vector>

struct SearchCounters;
struct SearchSettings;

// Everything a search does before it stores groups, stage after stage:
// collect walks the folders and drops second paths of one physical file;
// buildClasses finds the sets of equal keys, by name, or by content: files of
// equal size, split by a sample of the larger ones, compared piece by piece,
// grouped. Each step returns false when the stop flag ended it.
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

    // Whether the file at pos is still the one compared, as it was then
    // (identity, size, modification and change times); asked before a
    // group is stored, since a file can change after its comparison.
    bool unchangedSinceCompared(qsizetype pos) const;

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
    std::vector<ContentReader::Stamp> comparedStamps; // per position; by content only
};

#endif
