#include "groupingstage.h"

#include "collectedfiles.h"

#include <algorithm>
#include <utility>

namespace {

// One pass of the grouping stage over the positions, with what it has
// stored and looked at so far.
class GroupingPass
{
public:
    GroupingPass(const FileGroups &groups, qsizetype fileCount, qsizetype firstFolderEnd,
                 bool depthAll, const MemberLooks::Check &check, const std::atomic<bool> &stop,
                 SearchCounters *counters);

    void run(const GroupingStage::Notice &notice, const GroupingStage::Store &store);

private:
    // The index in the groups' member list of the first file that the file
    // at pos pairs with, or the end of its group.
    qint32 firstPartner(qint32 pos, qint32 group) const;
    void lookAhead(qsizetype begin, qsizetype end);
    void pairAt(qint32 pos, const GroupingStage::Store &store);

    const FileGroups &groups;
    const bool depthAll;
    const std::atomic<bool> &stop;
    qsizetype noticeEnd = 0; // notices come over positions [0, noticeEnd)
    qsizetype headEnd = 0;   // heads are at positions [0, headEnd)
    qint32 farFrom = 0;      // no file pairs with one below this
    MemberLooks looks;
    std::vector<qint32> groupOf;  // per position, its group or -1
    std::vector<bool> stored;     // per position
    std::vector<qint32> listedIn; // per group, the last stretch that looked ahead at it
    qint32 stretch = 0;
    std::vector<qint32> asked;
    std::vector<qint32> group;
    std::vector<qint32> groupLinks;
};

GroupingPass::GroupingPass(const FileGroups &groups, qsizetype fileCount, qsizetype firstFolderEnd,
                           bool depthAll, const MemberLooks::Check &check,
                           const std::atomic<bool> &stop, SearchCounters *counters)
    : groups(groups)
    , depthAll(depthAll)
    , stop(stop)
    , looks(check, fileCount, counters, stop)
    , groupOf(size_t(fileCount), -1)
    , stored(size_t(fileCount), false)
    , listedIn(size_t(groups.count()), -1)
{
    if (firstFolderEnd < 0) {
        noticeEnd = fileCount;
        // The last file has none beyond it.
        headEnd = fileCount - 1;
    } else {
        noticeEnd = firstFolderEnd;
        headEnd = fileCount > firstFolderEnd ? firstFolderEnd : 0;
        farFrom = qint32(firstFolderEnd);
    }
    for (qsizetype g = 0; g < groups.count(); ++g) {
        for (const qint32 *pos = groups.first(g); pos != groups.last(g); ++pos)
            groupOf[size_t(*pos)] = qint32(g);
    }
}

qint32 GroupingPass::firstPartner(qint32 pos, qint32 g) const
{
    const qint32 *first = groups.first(g);
    const qint32 *last = groups.last(g);
    return qint32(std::upper_bound(first, last, std::max(pos, farFrom - 1)) - groups.first(0));
}

// The files the pass asks about at the heads [begin, end): each head and the
// first file it pairs with, or all of them, each group once a stretch.
void GroupingPass::lookAhead(qsizetype begin, qsizetype end)
{
    ++stretch;
    for (qsizetype pos = begin; pos < end; ++pos) {
        const qint32 g = groupOf[size_t(pos)];
        if (g < 0 || stored[size_t(pos)])
            continue;
        asked.push_back(qint32(pos));
        const qint32 partner = firstPartner(qint32(pos), g);
        if (partner == groups.end(g))
            continue;
        if (!depthAll) {
            asked.push_back(groups.at(partner));
        } else if (listedIn[size_t(g)] != stretch) {
            listedIn[size_t(g)] = stretch;
            for (qint32 i = partner; i < groups.end(g); ++i)
                asked.push_back(groups.at(i));
        }
    }
    looks.lookAhead(&asked);
}

void GroupingPass::pairAt(qint32 pos, const GroupingStage::Store &store)
{
    const qint32 g = groupOf[size_t(pos)];
    if (g < 0 || stored[size_t(pos)])
        return;
    if (!looks.unchanged(pos))
        return;
    const qint32 end = groups.end(g);
    qint32 partner = firstPartner(pos, g);
    while (partner < end && !looks.unchanged(groups.at(partner)))
        ++partner;
    if (partner == end || stored[size_t(groups.at(partner))])
        return;
    group.assign(1, pos);
    if (depthAll) {
        // Each later match goes directly behind the head, so the members
        // end up in reverse collection order.
        for (qint32 i = end - 1; i >= partner; --i) {
            if (looks.unchanged(groups.at(i)))
                group.push_back(groups.at(i));
        }
    } else {
        group.push_back(groups.at(partner));
    }
    groupLinks.clear();
    for (const qint32 member : group) {
        stored[size_t(member)] = true;
        groupLinks.push_back(looks.linksAt(member));
    }
    store(group, groupLinks);
}

void GroupingPass::run(const GroupingStage::Notice &notice, const GroupingStage::Store &store)
{
    const qsizetype step = noticeEnd / 8;
    qsizetype counter = 0;
    for (qsizetype pos = 0; pos < noticeEnd; ++pos) {
        if (stop.load(std::memory_order_relaxed))
            return;
        const bool noticed = ++counter > step;
        if (noticed) {
            notice();
            counter = 0;
        }
        if (pos >= headEnd)
            continue;
        if (stop.load(std::memory_order_relaxed))
            return;
        if (noticed || pos == 0)
            lookAhead(pos, std::min(headEnd, pos + step + 1 - counter));
        pairAt(qint32(pos), store);
    }
}

} // namespace

GroupingStage::GroupingStage(bool depthAll, MemberLooks::Check check, Notice notice, Store store)
    : depthAll(depthAll)
    , check(std::move(check))
    , notice(std::move(notice))
    , store(std::move(store))
{
}

FileGroups GroupingStage::run(const StageContext &context, FileGroups groups, FileGroups *found)
{
    GroupingPass pass(*found, context.files->count(), context.firstFolderEnd, depthAll, check,
                      *context.stop, context.counters);
    pass.run(notice, store);
    return groups;
}
