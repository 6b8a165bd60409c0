#include "searchengine.h"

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

SearchEngine::SearchEngine(const SearchSettings &settings, const std::atomic<bool> &stop,
                           SearchCounters *counters)
    : byDigest(!comparesByName(settings))
    , filter(makeWalkFilter(settings))
    , threads(searchThreadCount())
    , stop(stop)
    , counters(counters)
{
}

bool SearchEngine::runStages(std::initializer_list<SearchStep *> stages, qsizetype boundary)
{
    const StageContext context{&collected, threads, boundary, &stop, counters, &comparedStamps};
    for (SearchStep *stage : stages) {
        if (!runStage(stage->mark(), stop, counters,
                      [&] { open = stage->run(context, std::move(open), &found); }))
            return false;
        // A stage may have taken files out of the collection.
        counters->filesCollected.store(collected.count(), std::memory_order_relaxed);
    }
    return true;
}

bool SearchEngine::collect(const QStringList &folders)
{
    WalkStage walk(folders, filter);
    // Where the walk opened no file, those that need it are opened now.
    UnopenedFilesStage unopened(!byDigest);
    SizeStage size;
    SecondPathStage secondPaths;
    return runStages({&walk, &unopened, &size, &secondPaths}, -1);
}

// Only files that share their size can share their content; among those a
// sample of each larger file splits most groups, then a few small files
// still alike are compared byte for byte, the first piece of every other
// file still alike is digested, all files at once on every thread, and the
// rest of the larger ones compared piece by piece. Each byte is read once.
// Files of equal content are exactly those whose MD5 digests are equal,
// barring a made collision. Files that cannot be read on the way are left
// out of every group.
bool SearchEngine::findGroups(qsizetype boundary)
{
    if (!byDigest) {
        NameStage names;
        return runStages({&names}, boundary);
    }
    comparedStamps.assign(size_t(collected.count()), ContentReader::Stamp{});
    SampleStage sample;
    SmallRunStage smallRuns;
    HeadStage heads;
    StripeStage stripes;
    return runStages({&sample, &smallRuns, &heads, &stripes}, boundary);
}

bool SearchEngine::storeGroups(qsizetype firstCount, bool depthAll,
                               const GroupingStage::Notice &notice,
                               const GroupingStage::Store &store) const
{
    return runStage(SearchStage::Grouping, stop, counters, [&] {
        GroupingStage grouping(*this, firstCount, depthAll, stop, counters);
        grouping.run(notice, store);
    });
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
