/*
 * Splits the size groups further by a sample hash, taken from an earlier opening or read on the
 * threads. Equal samples do not prove equal files, so nothing is added to found and the surviving
 * runs are returned as candidates. The returned groups hold the unsampled ones first, then the
 * runs in order of their old group number.
 */
#include "samplestage.h"

#include "collectedfiles.h"
#include "groupsplit.h"
#include "parallelsort.h"
#include "threadedpass.h"

#include <algorithm>

FileGroups SampleStage::run(const StageContext &context, FileGroups groups, FileGroups *)
{
    const CollectedFiles &files = *context.files;
    SearchCounters *counters = context.counters;
    // Done before any reading, so no file is opened for a group without a possible pair. With a
    // first folder ending at 10, positions 3 and 7 go, while 3 and 12 stay.
    groups.filter([](qint32) { return true; },
                  [&](const qint32 *first, const qint32 *last) {
                      return canHoldPair(size_t(last - first), context.firstFolderEnd,
                                         [&](size_t i) { return first[i]; });
                  });
    // Members of a group share one size, so the first decides for all; a size of exactly
    // sampleFloor is not sampled.
    auto sampled = [&](qsizetype g) { return files.fileAt(*groups.first(g)).size > sampleFloor; };
    std::vector<KeyedMember<quint64>> members;
    qint64 toRead = 0;
    // A file sampled as it was opened after the walk is not read again.
    groups.forEachInCollectionOrder(files.count(), sampled, [&](qint32 g, qint32 pos) {
        const OpeningSample *taken = files.openingSampleAt(pos);
        toRead += !taken;
        members.push_back(KeyedMember<quint64>{taken ? taken->hash : 0, g, pos});
    });
    // Two edges per file still to read: three members with one sampled earlier add four edge
    // samples.
    counters->add(counters->bytesToDigest, toRead * 2 * ContentReader::edgeSampleSize);
    forEachOnThreads<ContentReader>(
        context.threads, files, qsizetype(members.size()), 64, *context.stop, counters,
        [&](ContentReader &reader, qsizetype i) {
            KeyedMember<quint64> &member = members[size_t(i)];
            if (files.openingSampleAt(member.pos))
                return;
            if (reader.sample(member.pos, &member.key) == ContentReader::Outcome::Unreadable) {
                member.group = -1;
                counters->add(counters->filesUnreadable, 1);
            }
        });
    // Members not reached before a stop still have key 0 and would look alike.
    if (context.stopped())
        return FileGroups();
    // Left in, unreadable members would share group -1 and could form a run of their own in the
    // result.
    members.erase(std::remove_if(members.begin(), members.end(),
                                 [](const KeyedMember<quint64> &m) { return !m.read(); }),
                  members.end());
    parallelSort(context.threads, &members, std::less<KeyedMember<quint64>>());
    // Groups by size: those too small to sample come first, as they are.
    FileGroups out;
    for (qsizetype g = 0; g < groups.count(); ++g) {
        if (!sampled(g))
            out.addGroup(groups.first(g), groups.last(g));
    }
    forEachKeyRun(
        members, context.firstFolderEnd,
        [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i)
                out.add(members[i].pos);
            out.close();
        },
        [](size_t, size_t) {});
    return out;
}
