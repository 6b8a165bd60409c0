#ifndef SEARCHENGINE_H
#define SEARCHENGINE_H

#include "collectedfiles.h"
#include "contentreader.h"
#include "filegroups.h"
#include "groupingstage.h"
#include "searchmode.h"
#include "stage.h"
#include "walkfilter.h"

#include <QStringList>

#include <atomic>
#include <vector>

struct SearchCounters;
struct SearchSettings;

// A search as one list of stages over groups of files, each stage working on
// less, run in order by one driver: the collection walks the folders (walk,
// then the unopened files), groups the files by size (size) and drops second
// paths of one physical file (second paths); the comparison then splits the
// groups by content (sample, small runs, heads, stripes) or makes them by
// name (names); grouping hands out the pairs and groups found, in collection
// order. Once the collection is complete, the first folder's end is known:
// where no file can head a group (none collected, or none in the first
// folder of a first-folder comparison), nothing after it runs.
class SearchEngine
{
public:
    SearchEngine(const SearchSettings &settings, const std::atomic<bool> &stop,
                 SearchCounters *counters);

    // The whole search, every stage in turn; notice and store are the
    // grouping's (see GroupingStage). Returns false when the stop flag
    // ended it.
    bool run(const QStringList &folders, SearchMode mode, const GroupingStage::Notice &notice,
             const GroupingStage::Store &store);

    // The same stages in two parts, for tests: the collection, then the
    // comparison alone with firstFolderEnd (in a first-folder comparison the
    // end of the first folder's files in collection order, else -1).
    bool collect(const QStringList &folders);
    bool findGroups(qsizetype firstFolderEnd);

    const CollectedFiles &files() const { return collected; }
    // The groups of equal keys found, each of two files or more.
    const FileGroups &groups() const { return found; }

    // Whether the file at pos is still the one compared, as it was then
    // (identity, size, modification and change times); asked before a
    // group is stored, since a file can change after its comparison.
    // *links: the names the file has now.
    bool unchangedSinceCompared(qsizetype pos, qint32 *links = nullptr) const;

private:
    class StageList;

    StageContext newContext();
    // Readies the comparison for the stages after the collection.
    void beginComparison(StageContext *context, qsizetype firstFolderEnd);
    bool runStages(const std::vector<Stage *> &stages, const StageContext &context);

    const bool byDigest;
    const bool depthAll;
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
