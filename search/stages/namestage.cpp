/*
 * Sorts all collected files by a hash of their name, then by the name itself, and adds each run of
 * equal names that can hold a pair to found. The incoming groups are ignored and the returned ones
 * are empty, so every result is in found. Groups come out in hash order, not alphabetically.
 */
#include "namestage.h"

#include "collectedfiles.h"
#include "keyruns.h"
#include "parallelsort.h"

#include <QHashFunctions>

namespace {

struct NamedFile
{
    quint64 hash;
    qint32 pos;
};

} // namespace

FileGroups NameStage::run(const StageContext &context, FileGroups, FileGroups *found)
{
    const CollectedFiles &files = *context.files;
    const qsizetype n = files.count();
    std::vector<NamedFile> named(static_cast<size_t>(n));
    for (qsizetype pos = 0; pos < n; ++pos) {
        const QByteArrayView name = files.nameAt(pos);
        named[size_t(pos)] =
            NamedFile{quint64(qHashBits(name.data(), size_t(name.size()), 0)), qint32(pos)};
    }
    // Names are compared whole only where their hashes agree.
    parallelSort(context.threads, &named, [&files](const NamedFile &a, const NamedFile &b) {
        if (a.hash != b.hash)
            return a.hash < b.hash;
        // Keeps equal names adjacent when hashes collide: names a, b, a with one hash at positions
        // 1, 2, 3 sort as 1, 3, 2, where position order alone would split the two a.
        const int order = files.nameAt(a.pos).compare(files.nameAt(b.pos));
        if (order != 0)
            return order < 0;
        return a.pos < b.pos;
    });
    const auto sameName = [&files](const NamedFile &a, const NamedFile &b) {
        return a.hash == b.hash && files.nameAt(a.pos) == files.nameAt(b.pos);
    };
    forEachEqualRun(named, sameName, [&](size_t begin, size_t end) {
        if (!canHoldPair(end - begin, context.firstFolderEnd,
                         [&](size_t i) { return named[begin + i].pos; }))
            return;
        for (size_t i = begin; i < end; ++i)
            found->add(named[i].pos);
        found->close();
    });
    return FileGroups();
}
