/*
 * Opens the files that the listing left unopened, to learn which can be read and to fill in their
 * device and, where wanted, their identity. openListedFiles decides which identities are needed,
 * lets threads open the files, and then evaluates the results on the calling thread. The stage
 * removes unreadable files from the collection, which shifts the positions of those after them, so
 * it has to run before groups of positions exist.
 */
#include "unopenedfiles.h"

#include "collectedfiles.h"
#include "fileidentity.h"
#include "keyruns.h"
#include "parallelrun.h"
#include "searchcounters.h"

#include <algorithm>
#include <mutex>

namespace {

// The writable way from a position to its listing entry. The walk enters each listing once, so no
// two positions share an entry and threads may write to different positions without a lock.
ListedFile &listedFileAt(CollectedFiles *files, qint32 pos)
{
    const CollectedFile &f = files->files[size_t(pos)];
    return files->listings[size_t(files->dirs[f.dir].listing)].files[f.file];
}

// Keeps the size next to the position, so that sorting need not look up each file again.
struct SizedPos
{
    qint64 size;
    qint32 pos;
};

// Per position, whether the file's identity is to be read.
std::vector<char> identitiesWanted(const CollectedFiles &files, bool everyFile)
{
    const size_t n = size_t(files.count());
    std::vector<char> wanted(n, everyFile ? 1 : 0);
    if (everyFile)
        return wanted;
    // Only files that share their size with another can be two paths of one file. Sizes 5, 9, 5 at
    // positions 0, 1, 2 sort to 5, 5, 9: positions 0 and 2 are marked, and the lone 9 is not.
    std::vector<SizedPos> bySize(n);
    for (size_t pos = 0; pos < n; ++pos)
        bySize[pos] = SizedPos{files.fileAt(qsizetype(pos)).size, qint32(pos)};
    std::sort(bySize.begin(), bySize.end(),
              [](const SizedPos &a, const SizedPos &b) { return a.size < b.size; });
    forEachEqualRun(
        bySize, [](const SizedPos &a, const SizedPos &b) { return a.size == b.size; },
        [&](size_t begin, size_t end) {
            for (size_t i = begin; end - begin > 1 && i < end; ++i)
                wanted[size_t(bySize[i].pos)] = 1;
        });
    return wanted;
}

// Files of one size and identity whose times differ are two files: their
// device gives every file one identity (some network file systems do).
void addIdentityClashes(const CollectedFiles &files, const std::vector<qint32> &identified,
                        std::vector<quint64> *untrusted)
{
    std::vector<const ListedFile *> byIdentity;
    byIdentity.reserve(identified.size());
    for (const qint32 pos : identified)
        byIdentity.push_back(&files.fileAt(pos));
    // Puts files of one identity side by side. If any two of them differ in size or time, some
    // neighbouring pair does too, so comparing neighbours is enough.
    std::sort(byIdentity.begin(), byIdentity.end(), [](const ListedFile *a, const ListedFile *b) {
        if (a->device != b->device)
            return a->device < b->device;
        return a->inode != b->inode ? a->inode < b->inode : a->mtime < b->mtime;
    });
    for (size_t i = 1; i < byIdentity.size(); ++i) {
        const ListedFile &a = *byIdentity[i - 1];
        const ListedFile &b = *byIdentity[i];
        // The search in untrusted adds a device once, however many of its files clash.
        if (a.device == b.device && a.inode == b.inode && (a.size != b.size || a.mtime != b.mtime)
            && std::find(untrusted->begin(), untrusted->end(), b.device) == untrusted->end())
            untrusted->push_back(b.device);
    }
}

} // namespace

// On failure the entry stays as it was, still marked unopened. On success identified tells whether
// the inode may be relied on; without an identity the device is the folder's.
bool openListedFile(const QString &path, quint64 folderDevice, bool withIdentity, ListedFile *file)
{
    FileIdentity id;
    if (!openForReading(path, folderDevice, withIdentity ? &id : nullptr))
        return false;
    // Known even without an index: a reader's stamp of the file holds it.
    file->device = id.valid ? id.device : folderDevice;
    file->inode = id.index;
    file->identified = id.valid;
    file->unopened = false;
    return true;
}

// dropped needs one element per collected file, and counts may be null. Returns false on a stop;
// some entries may be filled in by then, but dropped is untouched.
bool openListedFiles(CollectedFiles *files, bool everyIdentity, int threads,
                     const std::atomic<bool> &stop, SearchCounters *counters,
                     std::vector<bool> *dropped, UnopenedFileCounts *counts)
{
    bool anyUnopened = false;
    for (qsizetype pos = 0; pos < files->count() && !anyUnopened; ++pos)
        anyUnopened = files->fileAt(pos).unopened;
    if (!anyUnopened)
        return !stop.load(std::memory_order_relaxed);
    // Looks at all files, not just unopened ones: an unopened file may share its size with one
    // already opened.
    const std::vector<char> wanted = identitiesWanted(*files, everyIdentity);
    std::vector<qint32> toOpen;
    for (qsizetype pos = 0; pos < files->count(); ++pos) {
        if (files->fileAt(pos).unopened)
            toOpen.push_back(qint32(pos));
    }
    // Threads write neighbouring elements at the same time. That is allowed for char, but would be
    // a data race with the packed bits of vector<bool>.
    std::vector<char> unreadable(toOpen.size(), 0);
    std::atomic<size_t> next{0};
    constexpr size_t chunk = 64;
    runOnThreads(threads, [&] {
        // Neighbouring positions share their folder: its device is looked
        // up once for them.
        quint32 dir = 0;
        quint64 folderDevice = 0;
        // Needed because 0 is a real folder index, so dir alone cannot tell that nothing was
        // looked up yet.
        bool known = false;
        for (;;) {
            // Each thread claims the next 64 files. With 150 files the claims start at 0, 64 and
            // 128, the last cut short at 150; a claim at 192 ends its thread.
            const size_t begin = next.fetch_add(chunk, std::memory_order_relaxed);
            if (begin >= toOpen.size())
                return;
            for (size_t i = begin; i < std::min(begin + chunk, toOpen.size()); ++i) {
                if (stop.load(std::memory_order_relaxed))
                    return;
                const qint32 pos = toOpen[i];
                // Each file is written by the one thread that took it.
                ListedFile &file = listedFileAt(files, pos);
                const quint32 fileDir = files->files[size_t(pos)].dir;
                if (!known || fileDir != dir) {
                    dir = fileDir;
                    folderDevice = fileIdentity(files->dirs[dir].path).device;
                    known = true;
                }
                const bool withIdentity = wanted[size_t(pos)];
                const bool opened =
                    openListedFile(files->pathAt(pos), folderDevice, withIdentity, &file);
                unreadable[i] = !opened;
                if (counts) {
                    counts->opened.fetch_add(1, std::memory_order_relaxed);
                    counts->identitiesRead.fetch_add(opened && file.identified,
                                                     std::memory_order_relaxed);
                }
            }
        }
    });
    // Files not reached before the stop still have 0 in unreadable and would pass for readable, so
    // nothing is evaluated.
    if (stop.load(std::memory_order_relaxed))
        return false;
    std::vector<qint32> identified;
    for (size_t i = 0; i < toOpen.size(); ++i) {
        const qint32 pos = toOpen[i];
        if (unreadable[i]) {
            (*dropped)[size_t(pos)] = true;
            counters->add(counters->filesUnreadable, 1);
        } else if (files->fileAt(pos).identified) {
            // Only identities read in this pass are compared for clashes.
            identified.push_back(pos);
        }
    }
    addIdentityClashes(*files, identified, &files->untrustedDevices);
    return true;
}

// The groups pass through unchanged; the work is done on the collection itself. After a stop no
// file is removed.
FileGroups UnopenedFilesStage::run(const StageContext &context, FileGroups groups, FileGroups *)
{
    CollectedFiles &collected = *context.files;
    std::vector<bool> dropped(size_t(collected.count()), false);
    if (!openListedFiles(&collected, everyIdentity, context.threads, *context.stop,
                         context.counters, &dropped))
        return groups;
    if (std::find(dropped.begin(), dropped.end(), true) == dropped.end())
        return groups;
    // No groups yet to renumber.
    collected.removeFiles(dropped);
    context.counters->filesCollected.store(collected.count(), std::memory_order_relaxed);
    return groups;
}
