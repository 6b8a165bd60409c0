/*
 * Picks out the groups that SmallRunSplitter may compare byte by byte and hands the others back
 * untouched in rest. Each picked group writes its sets to a slot of its own in alike, so the
 * threads need no lock. The slots are joined in group order afterwards, which keeps thread timing
 * out of the order of found.
 */
#include "smallrunstage.h"

#include "collectedfiles.h"
#include "contentsplitter.h"
#include "smallrunsplitter.h"
#include "threadedpass.h"

FileGroups SmallRunStage::run(const StageContext &context, FileGroups groups, FileGroups *found)
{
    const CollectedFiles &files = *context.files;
    SearchCounters *counters = context.counters;
    std::vector<qint32> small;
    FileGroups rest;
    qint64 bytes = 0;
    for (qsizetype g = 0; g < groups.count(); ++g) {
        const qint64 size = files.fileAt(*groups.first(g)).size;
        if (size > ContentSplitter::pieceSize || groups.sizeOf(g) > SmallRunSplitter::maxFiles) {
            rest.addGroup(groups.first(g), groups.last(g));
            continue;
        }
        small.push_back(qint32(g));
        bytes += size * groups.sizeOf(g);
    }
    // Added before the threads start: the splitter takes bytes off this total again for files that
    // leave the comparison early.
    counters->add(counters->bytesToDigest, bytes);
    std::vector<FileGroups> alike(small.size());
    forEachOnThreads<SmallRunSplitter>(
        context.threads, files, qsizetype(small.size()), 64, *context.stop, counters,
        [&](SmallRunSplitter &splitter, qsizetype i) {
            const qsizetype g = small[size_t(i)];
            const SmallRunSplitter::Run run{groups.first(g), groups.last(g),
                                            files.fileAt(*groups.first(g)).size,
                                            context.firstFolderEnd};
            splitter.split(run, context.stamps, &alike[size_t(i)]);
        });
    // After a stop some slots are incomplete, so found is left as it was.
    if (context.stopped())
        return FileGroups();
    for (const FileGroups &sets : alike)
        found->append(sets);
    return rest;
}
