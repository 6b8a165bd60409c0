/*
 * Gives each member of the size groups a digest as its key, then sorts by group and key so that
 * files with equal keys lie side by side in runs. A key comes from an earlier opening or from the
 * reader threads, which write only the entry and the stamp slot of the file they are on. A run
 * that can hold a pair goes to found if the digest covered whole files, and into the returned
 * groups otherwise.
 */
#include "headstage.h"

#include "collectedfiles.h"
#include "contentsplitter.h"
#include "groupsplit.h"
#include "parallelsort.h"
#include "threadedpass.h"

#include <algorithm>

FileGroups HeadStage::run(const StageContext &context, FileGroups groups, FileGroups *found)
{
    const CollectedFiles &files = *context.files;
    SearchCounters *counters = context.counters;
    std::vector<qint64> sizeOf(static_cast<size_t>(groups.count()));
    for (qsizetype g = 0; g < groups.count(); ++g)
        sizeOf[size_t(g)] = files.fileAt(*groups.first(g)).size;
    std::vector<KeyedMember<ContentReader::Digest>> heads;
    heads.reserve(size_t(groups.memberCount()));
    qint64 headBytes = 0;
    qint64 digestedBefore = 0;
    groups.forEachInCollectionOrder(
        files.count(), [](qsizetype) { return true; },
        [&](qint32 g, qint32 pos) {
            // A file digested whole as it was opened after the walk is not
            // read again: its digest and stamp are those of that read.
            if (const OpeningHead *taken = files.openingHeadAt(pos)) {
                heads.push_back(KeyedMember<ContentReader::Digest>{taken->digest, g, pos});
                (*context.stamps)[size_t(pos)] = taken->stamp;
                ++digestedBefore;
                return;
            }
            heads.push_back(KeyedMember<ContentReader::Digest>{{}, g, pos});
            // At most one piece per file is read here: a file of three pieces adds one piece, a
            // file of half a piece adds its own size.
            headBytes += std::min(sizeOf[size_t(g)], ContentSplitter::pieceSize);
        });
    counters->add(counters->bytesToDigest, headBytes);
    counters->add(counters->filesDigested, digestedBefore);
    forEachOnThreads<ContentReader>(
        context.threads, files, qsizetype(heads.size()), 64, *context.stop, counters,
        [&](ContentReader &reader, qsizetype i) {
            KeyedMember<ContentReader::Digest> &head = heads[size_t(i)];
            if (files.openingHeadAt(head.pos))
                return;
            const qint64 size = sizeOf[size_t(head.group)];
            const qint64 length = std::min(size, ContentSplitter::pieceSize);
            if (reader.digestHead(head.pos, length, &head.key, &(*context.stamps)[size_t(head.pos)])
                == ContentReader::Outcome::Unreadable) {
                // The negative group is what read() tests after the pass. The file's length is
                // taken back from the total announced before it.
                head.group = -1;
                counters->add(counters->filesUnreadable, 1);
                counters->add(counters->bytesToDigest, -length);
            } else if (size <= ContentSplitter::pieceSize) {
                counters->add(counters->filesDigested, 1);
            }
        });
    // After a stop, members not reached still hold the empty key they began with and would pass
    // for equal files in the runs below.
    if (context.stopped())
        return FileGroups();
    // Has to come before the runs are formed, since a group of -1 would index sizeOf out of range.
    heads.erase(
        std::remove_if(heads.begin(), heads.end(),
                       [](const KeyedMember<ContentReader::Digest> &h) { return !h.read(); }),
        heads.end());
    parallelSort(context.threads, &heads, std::less<KeyedMember<ContentReader::Digest>>());
    FileGroups rest;
    forEachKeyRun(
        heads, context.firstFolderEnd,
        [&](size_t begin, size_t end) {
            // A run lies within one group and so has one size, which its first member gives. A
            // size of exactly one piece counts as digested whole.
            FileGroups *to =
                sizeOf[size_t(heads[begin].group)] <= ContentSplitter::pieceSize ? found : &rest;
            for (size_t i = begin; i < end; ++i)
                to->add(heads[i].pos);
            to->close();
        },
        [&](size_t begin, size_t end) {
            // Told apart by its first piece: a larger file is compared, and done.
            if (sizeOf[size_t(heads[begin].group)] > ContentSplitter::pieceSize)
                counters->add(counters->filesDigested, qint64(end - begin));
        });
    return rest;
}
