#include "unopenedfiles.h"

#include "collectedfiles.h"
#include "contentreader.h"
#include "fileidentity.h"
#include "keyruns.h"
#include "samplestage.h"
#include "searchcounters.h"
#include "smallrunsplitter.h"
#include "threadedpass.h"

#include <algorithm>

namespace {

ListedFile &listedFileAt(CollectedFiles *files, qint32 pos)
{
    const CollectedFile &f = files->files[size_t(pos)];
    return files->listings[size_t(files->folders[f.folder].listing)].files[f.file];
}

struct SizedPos
{
    qint64 size;
    qint32 pos;
};

// Per position, how many of the files have its size.
std::vector<qint32> filesOfItsSize(const CollectedFiles &files)
{
    const size_t n = size_t(files.count());
    std::vector<SizedPos> bySize(n);
    for (size_t pos = 0; pos < n; ++pos)
        bySize[pos] = SizedPos{files.fileAt(qsizetype(pos)).size, qint32(pos)};
    std::sort(bySize.begin(), bySize.end(),
              [](const SizedPos &a, const SizedPos &b) { return a.size < b.size; });
    std::vector<qint32> count(n, 1);
    forEachEqualRun(
        bySize, [](const SizedPos &a, const SizedPos &b) { return a.size == b.size; },
        [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i)
                count[size_t(bySize[i].pos)] = qint32(end - begin);
        });
    return count;
}

// Room in a table of what was read at the open, by listing, for the files
// of one listing.
template <typename Taken>
void placeFor(std::vector<std::vector<Taken>> *perListing, const CollectedFiles &files,
              qint32 listing)
{
    if (perListing->empty())
        perListing->resize(files.listings.size());
    std::vector<Taken> &taken = (*perListing)[size_t(listing)];
    if (taken.empty())
        taken.resize(files.listings[size_t(listing)].files.size());
}

// What is read of a file through its one open after the walk.
enum class OpeningRead : quint8 { Nothing, Identity, Sample, Head };

// Files of one size and identity whose times differ are two files: their
// device gives every file one identity (some network file systems do).
void addIdentityClashes(const CollectedFiles &files, const std::vector<qint32> &identified,
                        std::vector<quint64> *untrusted)
{
    std::vector<const ListedFile *> byIdentity;
    byIdentity.reserve(identified.size());
    for (const qint32 pos : identified)
        byIdentity.push_back(&files.fileAt(pos));
    std::sort(byIdentity.begin(), byIdentity.end(), [](const ListedFile *a, const ListedFile *b) {
        if (a->device != b->device)
            return a->device < b->device;
        return a->inode != b->inode ? a->inode < b->inode : a->mtime < b->mtime;
    });
    for (size_t i = 1; i < byIdentity.size(); ++i) {
        const ListedFile &a = *byIdentity[i - 1];
        const ListedFile &b = *byIdentity[i];
        if (a.device == b.device && a.inode == b.inode && (a.size != b.size || a.mtime != b.mtime)
            && std::find(untrusted->begin(), untrusted->end(), b.device) == untrusted->end())
            untrusted->push_back(b.device);
    }
}

// What is read through the open of each file: the identity only where it
// is needed. Only files that share their size can be second paths of one
// file; a search by name checks every identity. A search by content reads
// through this same open what the next stage to open the file would read:
// the sample stage's sample, or for a small file whose size too many share
// for the small runs, the head stage's digest of it whole.
class OpeningReads
{
public:
    OpeningReads(const CollectedFiles &files, bool everyIdentity)
        : sizeShared(filesOfItsSize(files))
        , everyIdentity(everyIdentity)
    {
    }

    OpeningRead of(const ListedFile &file, qsizetype pos) const
    {
        const qint32 sharers = sizeShared[size_t(pos)];
        if (everyIdentity)
            return OpeningRead::Identity;
        if (sharers < 2)
            return OpeningRead::Nothing;
        if (file.size > SampleStage::sampleFloor)
            return OpeningRead::Sample;
        return sharers > SmallRunSplitter::maxFiles ? OpeningRead::Head : OpeningRead::Identity;
    }

private:
    const std::vector<qint32> sizeShared;
    const bool everyIdentity;
};

bool anyUnopened(const CollectedFiles &files)
{
    for (qsizetype pos = 0; pos < files.count(); ++pos) {
        if (files.fileAt(pos).unopened)
            return true;
    }
    return false;
}

// The positions of the files to open, with room made for what is read
// through their opens and the bytes that will be digested added to *bytes.
std::vector<qint32> filesToOpen(CollectedFiles *files, const OpeningReads &reads, qint64 *bytes)
{
    std::vector<qint32> toOpen;
    for (qsizetype pos = 0; pos < files->count(); ++pos) {
        const ListedFile &file = files->fileAt(pos);
        if (!file.unopened)
            continue;
        toOpen.push_back(qint32(pos));
        // Sized before the threads write their own places in them.
        const qint32 listing = files->folders[files->files[size_t(pos)].folder].listing;
        switch (reads.of(file, pos)) {
        case OpeningRead::Sample:
            placeFor(&files->openingSamples, *files, listing);
            *bytes += 2 * ContentReader::edgeSampleSize;
            break;
        case OpeningRead::Head:
            placeFor(&files->openingHeads, *files, listing);
            *bytes += file.size;
            break;
        default:
            break;
        }
    }
    return toOpen;
}

// The file at pos opened by the reader, which takes its sample or head
// digest on the way; false when it cannot be read. Its identity is the
// open's.
bool readThroughOpening(ContentReader &reader, CollectedFiles *files, qint32 pos, OpeningRead read,
                        quint64 folderDevice, SearchCounters *counters)
{
    ListedFile &file = listedFileAt(files, pos);
    const qint32 listing = files->folders[files->files[size_t(pos)].folder].listing;
    const quint32 place = files->files[size_t(pos)].file;
    // The reader stamps the file with the device it is listed on.
    file.device = folderDevice;
    ContentReader::Stamp stamp;
    bool opened = false;
    if (read == OpeningRead::Sample) {
        quint64 hash = 0;
        opened = reader.sample(pos, &hash, &stamp) != ContentReader::Outcome::Unreadable;
        if (opened)
            files->openingSamples[size_t(listing)][place] = OpeningSample{hash, true};
    } else {
        ContentReader::Digest digest;
        opened = reader.digestHead(pos, file.size, &digest, &stamp)
            != ContentReader::Outcome::Unreadable;
        if (opened)
            files->openingHeads[size_t(listing)][place] = OpeningHead{digest, stamp, true};
        else
            counters->add(counters->bytesToDigest, -file.size);
    }
    if (opened) {
        file.device = stamp.device;
        file.inode = stamp.inode;
        file.identified = stamp.inode != 0;
        file.unopened = false;
    }
    return opened;
}

// Opens the file at pos once, reading through that open what read says;
// false when it cannot be read. Each file is written by the one thread that
// took it.
bool openOnce(ContentReader &reader, CollectedFiles *files, qint32 pos, OpeningRead read,
              SearchCounters *counters)
{
    const quint32 folder = files->files[size_t(pos)].folder;
    quint64 folderDevice = files->listings[size_t(files->folders[folder].listing)].device;
    if (folderDevice == 0)
        folderDevice = fileIdentity(files->folderPath(folder)).device;
    if (read == OpeningRead::Nothing || read == OpeningRead::Identity)
        return openListedFile(files->pathAt(pos), folderDevice, read == OpeningRead::Identity,
                              &listedFileAt(files, pos));
    return readThroughOpening(reader, files, pos, read, folderDevice, counters);
}

void countOpening(UnopenedFileCounts *counts, bool opened, const ListedFile &file, OpeningRead read)
{
    counts->opened.fetch_add(1, std::memory_order_relaxed);
    counts->identitiesRead.fetch_add(opened && file.identified, std::memory_order_relaxed);
    counts->samplesTaken.fetch_add(opened && read == OpeningRead::Sample,
                                   std::memory_order_relaxed);
    counts->headsTaken.fetch_add(opened && read == OpeningRead::Head, std::memory_order_relaxed);
}

// The files that could not be read are dropped and counted; where those
// read report one identity while they differ, their device is untrusted.
void takeOpenings(CollectedFiles *files, const std::vector<qint32> &toOpen,
                  const std::vector<char> &unreadable, SearchCounters *counters,
                  std::vector<bool> *dropped)
{
    std::vector<qint32> identified;
    for (size_t i = 0; i < toOpen.size(); ++i) {
        const qint32 pos = toOpen[i];
        if (unreadable[i]) {
            (*dropped)[size_t(pos)] = true;
            counters->add(counters->filesUnreadable, 1);
        } else if (files->fileAt(pos).identified) {
            identified.push_back(pos);
        }
    }
    addIdentityClashes(*files, identified, &files->untrustedDevices);
}

} // namespace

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

bool openListedFiles(CollectedFiles *files, bool everyIdentity, int threads,
                     const std::atomic<bool> &stop, SearchCounters *counters,
                     std::vector<bool> *dropped, UnopenedFileCounts *counts)
{
    if (!anyUnopened(*files))
        return !stop.load(std::memory_order_relaxed);
    const OpeningReads reads(*files, everyIdentity);
    qint64 bytesToRead = 0;
    const std::vector<qint32> toOpen = filesToOpen(files, reads, &bytesToRead);
    counters->add(counters->bytesToDigest, bytesToRead);
    std::vector<char> unreadable(toOpen.size(), 0);
    auto openAt = [&](ContentReader &reader, qsizetype i) {
        const qint32 pos = toOpen[size_t(i)];
        const OpeningRead read = reads.of(files->fileAt(pos), pos);
        const bool opened = openOnce(reader, files, pos, read, counters);
        unreadable[size_t(i)] = !opened;
        if (counts)
            countOpening(counts, opened, files->fileAt(pos), read);
    };
    forEachOnThreads<ContentReader>(threads, *files, qsizetype(toOpen.size()), 64, stop, counters,
                                    openAt);
    if (stop.load(std::memory_order_relaxed))
        return false;
    takeOpenings(files, toOpen, unreadable, counters, dropped);
    return true;
}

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
