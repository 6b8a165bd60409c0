#ifndef SEARCHENGINE_H
#define SEARCHENGINE_H

#include "collectedfiles.h"
#include "contentreader.h"
#include "filegroups.h"
#include "groupingstage.h"
#include "walkfilter.h"

#include <QStringList>

#include <atomic>
#include <initializer_list>
#include <vector>

class SearchStep;
struct SearchCounters;
struct SearchSettings;

// A search as a list of stages over groups of files, each stage working on
// less: collect walks the folders (walk), groups the files by size (size)
// and drops second paths of one physical file (second paths); findGroups
// then splits the groups by content (sample, small runs, heads, stripes) or
// makes them by name (names); storeGroups hands out the pairs and groups
// found, in collection order (grouping). Each returns false when the stop
// flag ended it.
class SearchEngine
{
public:
    SearchEngine(const SearchSettings &settings, const std::atomic<bool> &stop,
                 SearchCounters *counters);

    bool collect(const QStringList &folders);
    // boundary: in a first-folder comparison the number of files of the first
    // folder (only groups that cross it matter), else -1.
    bool findGroups(qsizetype boundary);
    // firstCount: in a first-folder comparison the number of files of the
    // first folder, else -1.
    bool storeGroups(qsizetype firstCount, bool depthAll, const GroupingStage::Notice &notice,
                     const GroupingStage::Store &store) const;

    const CollectedFiles &files() const { return collected; }
    // The groups of equal keys found, each of two files or more.
    const FileGroups &groups() const { return found; }

    // Whether the file at pos is still the one compared, as it was then
    // (identity, size, modification and change times); asked before a
    // group is stored, since a file can change after its comparison.
    // *links: the names the file has now.
    bool unchangedSinceCompared(qsizetype pos, qint32 *links = nullptr) const;

private:
    bool runStages(std::initializer_list<SearchStep *> stages, qsizetype boundary);

    const bool byDigest;
    const WalkFilter filter;
    const int threads;
    const std::atomic<bool> &stop;
    SearchCounters *counters;
    CollectedFiles collected;
    FileGroups open;  // groups the stages so far could not tell apart
    FileGroups found; // groups told alike for good
    std::vector<ContentReader::Stamp> comparedStamps; // per position; by content only
};

#endif
