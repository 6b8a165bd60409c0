#include "searchengine.h"

#include "groupingstage.h"
#include "headstage.h"
#include "namestage.h"
#include "parallelrun.h"
#include "samplestage.h"
#include "searchcounters.h"
#include "searchsettings.h"
#include "secondpathstage.h"
#include "sizestage.h"
#include "smallrunstage.h"
#include "stagedriver.h"
#include "stripestage.h"
#include "unopenedfiles.h"
#include "walkstage.h"

#include <utility>

// Every stage of a search, in the order they run: the collection, then the
// comparison and the grouping (when there is one to hand the groups to).
//
// Only files that share their size can share their content; among those a
// sample of each larger file splits most groups, then a few small files
// still alike are compared byte for byte, the first piece of every other
// file still alike is digested, all files at once on every thread, and the
// rest of the larger ones compared piece by piece. Each byte is read once.
// Files of equal content are exactly those whose MD5 digests are equal,
// barring a made collision. Files that cannot be read on the way are left
// out of every group.
class SearchEngine::StageList
{
    WalkStage walk;
    // Where the walk opened no file, those that need it are opened now.
    UnopenedFilesStage unopened;
    SizeStage size;
    SecondPathStage secondPaths;
    NameStage names;
    SampleStage sample;
    SmallRunStage smallRuns;
    HeadStage heads;
    StripeStage stripes;

public:
    StageList(const QStringList &folders, const WalkFilter &filter, bool byDigest,
              Stage *grouping = nullptr)
        : walk(folders, filter)
        , unopened(!byDigest)
        , collection{&walk, &unopened, &size, &secondPaths}
    {
        if (byDigest)
            comparison = {&sample, &smallRuns, &heads, &stripes};
        else
            comparison = {&names};
        if (grouping)
            comparison.push_back(grouping);
    }

    const std::vector<Stage *> collection; // up to where the first folder's end is known
    std::vector<Stage *> comparison;       // from there on
};

SearchEngine::SearchEngine(const SearchSettings &settings, const std::atomic<bool> &stop,
                           SearchCounters *counters)
    : byDigest(!comparesByName(settings))
    , depthAll(settings.depthAll)
    , filter(makeWalkFilter(settings))
    , threads(searchThreadCount())
    , stop(stop)
    , counters(counters)
{
}

bool SearchEngine::run(const QStringList &folders, SearchMode mode,
                       const GroupingStage::Notice &notice, const GroupingStage::Store &store)
{
    GroupingStage grouping(
        depthAll, [this](qint32 pos, qint32 *links) { return unchangedSinceCompared(pos, links); },
        notice, store);
    const StageList stages(folders, filter, byDigest, &grouping);
    StageContext context = newContext();
    if (!runStages(stages.collection, context))
        return false;
    qsizetype firstFolderEnd = -1;
    if (mode == SearchMode::FirstAgainstOthers)
        firstFolderEnd = collected.folderEnds.empty() ? 0 : collected.folderEnds[0];
    const qsizetype headsEnd = firstFolderEnd < 0 ? collected.count() : firstFolderEnd;
    if (headsEnd == 0)
        return true;
    beginComparison(&context, firstFolderEnd);
    return runStages(stages.comparison, context);
}

bool SearchEngine::collect(const QStringList &folders)
{
    const StageList stages(folders, filter, byDigest);
    return runStages(stages.collection, newContext());
}

bool SearchEngine::findGroups(qsizetype firstFolderEnd)
{
    const QStringList collectedAlready;
    const StageList stages(collectedAlready, filter, byDigest);
    StageContext context = newContext();
    beginComparison(&context, firstFolderEnd);
    return runStages(stages.comparison, context);
}

StageContext SearchEngine::newContext()
{
    return StageContext{&collected, threads, -1, &stop, counters, &comparedStamps};
}

void SearchEngine::beginComparison(StageContext *context, qsizetype firstFolderEnd)
{
    context->firstFolderEnd = firstFolderEnd;
    if (byDigest)
        comparedStamps.assign(size_t(collected.count()), ContentReader::Stamp{});
}

bool SearchEngine::runStages(const std::vector<Stage *> &stages, const StageContext &context)
{
    for (Stage *stage : stages) {
        if (!runStage(stage->mark(), stop, counters,
                      [&] { open = stage->run(context, std::move(open), &found); }))
            return false;
        // A stage may have taken files out of the collection.
        counters->filesCollected.store(collected.count(), std::memory_order_relaxed);
    }
    return true;
}

bool SearchEngine::unchangedSinceCompared(qsizetype pos, qint32 *links) const
{
    const ContentReader::Stamp now = ContentReader::stampOf(collected.utf8PathAt(pos));
    if (links)
        *links = now.links;
    if (!byDigest) {
        // Never opened: it must still be the file the walk found.
        const ListedFile &listed = collected.fileAt(pos);
        return now.valid && now.device == listed.device && now.inode == listed.inode;
    }
    return now.valid && now == comparedStamps[size_t(pos)];
}
