/*
 * Sorts all collected files by size and returns each run of two or more as a group, ignoring the
 * incoming groups and leaving found untouched.
 */
#include "sizestage.h"

#include "collectedfiles.h"
#include "keyruns.h"
#include "parallelsort.h"

namespace {

struct SizeEntry
{
    qint64 size;
    qint32 pos;
};

} // namespace

FileGroups SizeStage::run(const StageContext &context, FileGroups, FileGroups *)
{
    const CollectedFiles &files = *context.files;
    const qsizetype n = files.count();
    std::vector<SizeEntry> bySize(static_cast<size_t>(n));
    for (qsizetype pos = 0; pos < n; ++pos)
        bySize[size_t(pos)] = SizeEntry{files.fileAt(pos).size, qint32(pos)};
    parallelSort(context.threads, &bySize, [](const SizeEntry &a, const SizeEntry &b) {
        // The position breaks ties, so members ascend within a group: sizes 5, 9, 5 at positions
        // 0, 1, 2 give one group of 0 and 2.
        return a.size != b.size ? a.size < b.size : a.pos < b.pos;
    });
    FileGroups groups;
    forEachEqualRun(
        bySize, [](const SizeEntry &a, const SizeEntry &b) { return a.size == b.size; },
        [&](size_t begin, size_t end) {
            if (end - begin < 2)
                return;
            for (size_t i = begin; i < end; ++i)
                groups.add(bySize[i].pos);
            groups.close();
        });
    return groups;
}
