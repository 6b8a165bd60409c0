#include "groupingstage.h"

#include "searchengine.h"

#include <algorithm>

GroupingStage::GroupingStage(const SearchEngine &engine, qsizetype firstCount, bool depthAll,
                             const std::atomic<bool> &stop, SearchCounters *counters)
    : groups(engine.groups())
    , depthAll(depthAll)
    , stop(stop)
    , looks(engine, counters, stop)
    , groupOf(size_t(engine.files().count()), -1)
    , stored(size_t(engine.files().count()), false)
    , listedIn(size_t(engine.groups().count()), -1)
{
    const qsizetype total = engine.files().count();
    if (firstCount < 0) {
        noticeEnd = total;
        // The last file has none beyond it.
        headEnd = total - 1;
    } else {
        noticeEnd = firstCount;
        headEnd = total > firstCount ? firstCount : 0;
        farFrom = qint32(firstCount);
    }
    for (qsizetype g = 0; g < groups.count(); ++g) {
        for (const qint32 *pos = groups.first(g); pos != groups.last(g); ++pos)
            groupOf[size_t(*pos)] = qint32(g);
    }
}

qint32 GroupingStage::firstPartner(qint32 pos, qint32 g) const
{
    const qint32 *first = groups.first(g);
    const qint32 *last = groups.last(g);
    return qint32(std::upper_bound(first, last, std::max(pos, farFrom - 1)) - groups.first(0));
}

// The files the pass asks about at the heads [begin, end): each head and the
// first file it pairs with, or all of them, each group once a stretch.
void GroupingStage::lookAhead(qsizetype begin, qsizetype end)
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

void GroupingStage::pairAt(qint32 pos, const Store &store)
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

void GroupingStage::run(const Notice &notice, const Store &store)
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
