#include "treewalk.h"

#include "fileidentity.h"
#include "parallelrun.h"
#include "parallelsort.h"
#include "resourcestop.h"
#include "searchcounters.h"

#include <QFileInfo>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <unordered_map>
#include <utility>

namespace {

// A folder to list, or (scan set) a share of the examination of a large
// folder that another thread is listing.
struct ListingJob
{
    qint32 listing = -1;
    QByteArray utf8Path;
    struct SharedScan *scan = nullptr;
    quint64 device = 0; // the folder's, where its identity was read
};

// A large folder's entries, examined in chunks by every thread that comes by.
struct SharedScan
{
    FolderScan *scan = nullptr;
    size_t perChunk = 0;
    size_t chunks = 0;
    std::atomic<size_t> nextChunk{0};
    // Under the lister's mutex: chunks examined, and helpers that took a
    // share and have not yet handed it back.
    size_t chunksDone = 0;
    int helpers = 0;
};

// Devices, few in any search.
class DeviceSet
{
public:
    bool contains(quint64 device) const
    {
        return std::find(devices.begin(), devices.end(), device) != devices.end();
    }
    void insert(quint64 device)
    {
        if (!contains(device))
            devices.push_back(device);
    }
    const std::vector<quint64> &list() const { return devices; }

private:
    std::vector<quint64> devices;
};

// Adds the devices on which two files of the listings report one identity
// but differ in size or modification time, which no two paths of one file
// do: some FUSE and network file systems give every file one inode number.
void addFileIdentityClashes(const std::deque<FolderListing> &listings, int threads,
                            DeviceSet *clashes)
{
    struct Seen
    {
        quint64 device;
        quint64 inode;
        qint64 size;
        qint64 mtime;
    };
    std::vector<Seen> seen;
    size_t total = 0;
    for (const FolderListing &listing : listings)
        total += listing.files.size();
    seen.reserve(total);
    for (const FolderListing &listing : listings) {
        for (const ListedFile &file : listing.files) {
            if (file.identified)
                seen.push_back(Seen{file.device, file.inode, file.size, file.mtime});
        }
    }
    // Equal items are alike in every way, so their order does not matter.
    parallelSort(threads, &seen, [](const Seen &a, const Seen &b) {
        if (a.device != b.device)
            return a.device < b.device;
        if (a.inode != b.inode)
            return a.inode < b.inode;
        return a.size != b.size ? a.size < b.size : a.mtime < b.mtime;
    });
    for (size_t i = 1; i < seen.size(); ++i) {
        const Seen &a = seen[i - 1];
        const Seen &b = seen[i];
        if (a.device == b.device && a.inode == b.inode && (a.size != b.size || a.mtime != b.mtime))
            clashes->insert(b.device);
    }
}

// Entries per chunk of a large folder: enough chunks for every thread, each
// large enough that the helper's one open of the folder is small beside the
// status queries of its entries.
size_t entriesPerChunk(size_t entries, int threads)
{
    return std::clamp<size_t>(entries / size_t(threads) + 1, 256, 1024);
}

// Lists every real folder reachable from the searched folders once, on
// several threads. Which path a folder is listed through does not matter:
// a listing depends only on the folder's entries.
class ParallelLister
{
public:
    // untrusted: devices whose folders are known by their canonical paths.
    ParallelLister(const WalkFilter &filter, int threads, const std::atomic<bool> &stop,
                   SearchCounters *counters, std::deque<FolderListing> *listings,
                   const DeviceSet &untrusted)
        : rules(filter)
        , threads(threads)
        , stop(stop)
        , counters(counters)
        , listings(listings)
        , untrusted(untrusted)
    {
    }

    // The listing that will hold the folder, or -1 when it is no folder.
    qint32 addTopFolder(const QString &folder)
    {
        const QByteArray utf8Path = folder.toUtf8();
        FolderStamp stamp;
        const FileIdentity id = folderIdentity(utf8Path, &stamp);
        if (!id.valid && !QFileInfo(folder).isDir())
            return -1;
        const FolderKey key =
            folderKey(untrusted.contains(id.device) ? FileIdentity() : id, folder);
        std::lock_guard<std::mutex> lock(mutex);
        return scheduleLocked(key, utf8Path, stamp, id.device);
    }

    void run()
    {
        runOnThreads(threads, [this] { work(); });
    }

    // After run(): whether an allocation failed on the way, which ended it.
    bool ranOutOfMemory() const { return outOfMemory.load(); }

    // After run(): devices on which two folders reported one identity while
    // their status differed, and those on which a folder was reached again.
    const DeviceSet &folderClashes() const { return clashes; }
    const DeviceSet &reachedTwice() const { return reachedAgain; }

private:
    qint32 scheduleLocked(const FolderKey &key, const QByteArray &utf8Path,
                          const FolderStamp &stamp, quint64 device)
    {
        if (!key.isKnown())
            return -1;
        const auto found = listingOf.find(key);
        if (found != listingOf.end()) {
            noteReachedAgainLocked(found->second, key, stamp);
            return found->second;
        }
        const auto index = qint32(listings->size());
        listings->emplace_back();
        stamps.push_back(stamp);
        listingOf.emplace(key, index);
        jobs.push_back(ListingJob{index, utf8Path, nullptr, device});
        return index;
    }

    void noteReachedAgainLocked(qint32 listing, const FolderKey &key, const FolderStamp &stamp)
    {
        if (!key.id.valid)
            return;
        reachedAgain.insert(key.id.device);
        const FolderStamp &first = stamps[size_t(listing)];
        if (first.size >= 0 && stamp.size >= 0
            && (first.size != stamp.size || first.mtimeNsecs != stamp.mtimeNsecs))
            clashes.insert(key.id.device);
    }

    bool halted() const
    {
        return stop.load(std::memory_order_relaxed) || outOfMemory.load(std::memory_order_relaxed);
    }

    void haltForLackOfMemory()
    {
        outOfMemory.store(true);
        stopForLackOfMemory();
    }

    void work()
    {
        FolderAnchor anchor;
        for (;;) {
            ListingJob job;
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [this] { return !jobs.empty() || busy == 0; });
                if (jobs.empty())
                    return;
                job = std::move(jobs.front());
                jobs.pop_front();
                ++busy;
                if (job.scan)
                    ++job.scan->helpers;
            }
            if (job.scan) {
                examineChunks(job.scan, false);
                std::lock_guard<std::mutex> lock(mutex);
                --job.scan->helpers;
                scanDone.notify_all();
                finishJobLocked(0);
                continue;
            }
            FolderListing listing;
            std::vector<FolderKey> keys;
            std::vector<bool> excludedSubs;
            // Out of memory, the job ends as a folder with nothing in it and
            // the walk winds down; its bookkeeping below still runs, or the
            // other threads would wait for it for ever.
            try {
                if (!halted())
                    listFolder(job.utf8Path, &anchor, &listing);
                listing.device = job.device;
                listing.names.squeeze();
                listing.files.shrink_to_fit();
                keys = subFolderKeys(job.utf8Path, listing);
                excludedSubs = excludedByPath(job.utf8Path, listing);
            } catch (const std::bad_alloc &) {
                haltForLackOfMemory();
                listing = FolderListing();
                keys.clear();
                excludedSubs.clear();
            }
            counters->add(counters->filesCollected, qint64(listing.files.size()));
            counters->add(counters->filesUnreadable, listing.unreadableFiles);
            counters->add(counters->namesUndecodable, listing.undecodableNames);
            counters->add(counters->foldersUnreadable, listing.listingFailed);
            counters->add(counters->itemsJustCreated, listing.justCreatedItems);
            const qsizetype longest = longestOpenablePath();
            std::lock_guard<std::mutex> lock(mutex);
            const size_t jobsBefore = jobs.size();
            // Under the lock, so that no thread schedules after a failure
            // left the tables half written.
            try {
                for (size_t i = 0; !halted() && i < keys.size(); ++i) {
                    ListedFolder &sub = listing.subFolders[i];
                    const QByteArrayView name = listing.nameOf(sub);
                    if (job.utf8Path.size() + 1 + name.size() > longest)
                        continue;
                    if (!excludedSubs.empty() && excludedSubs[i])
                        continue;
                    QByteArray path = job.utf8Path;
                    path.append('/').append(name.data(), name.size());
                    sub.listing = scheduleLocked(keys[i], path, sub.stamp, sub.device);
                }
            } catch (const std::bad_alloc &) {
                haltForLackOfMemory();
            }
            (*listings)[size_t(job.listing)] = std::move(listing);
            finishJobLocked(jobs.size() - jobsBefore);
        }
    }

    // This thread takes the next job itself, so only the others that the new
    // jobs need are woken: a chain of single folders wakes no one.
    void finishJobLocked(size_t added)
    {
        --busy;
        if (jobs.empty() && busy == 0)
            wake.notify_all();
        else if (added > 2)
            wake.notify_all();
        else if (added == 2)
            wake.notify_one();
    }

    // A folder of many entries has its entries examined by every thread that
    // is free; the listing itself stays one folder's, in one order.
    void listFolder(const QByteArray &utf8Path, FolderAnchor *anchor, FolderListing *listing)
    {
        FolderScan scan(utf8Path, rules, stop);
        scan.read(anchor);
        const size_t perChunk = entriesPerChunk(scan.entryCount(), threads);
        const size_t chunks = (scan.entryCount() + perChunk - 1) / perChunk;
        if (chunks < 2 || threads < 2) {
            scan.examine(0, scan.entryCount());
            scan.finish(listing);
            return;
        }
        SharedScan shared;
        shared.scan = &scan;
        shared.perChunk = perChunk;
        shared.chunks = chunks;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // First in line: the sooner a large folder is done, the sooner
            // its sub-folders can be listed. Shares that could not all be
            // handed out are taken back before anyone sees them.
            try {
                for (size_t i = 1; i < std::min(chunks, size_t(threads)); ++i)
                    jobs.push_front(ListingJob{-1, QByteArray(), &shared, 0});
            } catch (const std::bad_alloc &) {
                jobs.erase(std::remove_if(jobs.begin(), jobs.end(),
                                          [&](const ListingJob &j) { return j.scan == &shared; }),
                           jobs.end());
                throw;
            }
        }
        wake.notify_all();
        examineChunks(&shared, true);
        {
            std::unique_lock<std::mutex> lock(mutex);
            // Helpers only take chunks they will finish, so this wait ends;
            // shares no one took are dropped with the folder.
            scanDone.wait(
                lock, [&] { return shared.chunksDone == shared.chunks && shared.helpers == 0; });
            jobs.erase(std::remove_if(jobs.begin(), jobs.end(),
                                      [&](const ListingJob &j) { return j.scan == &shared; }),
                       jobs.end());
        }
        scan.finish(listing);
    }

    void examineChunks(SharedScan *shared, bool owner)
    {
        FolderScan &scan = *shared->scan;
        for (;;) {
            const size_t chunk = shared->nextChunk.fetch_add(1, std::memory_order_relaxed);
            if (chunk >= shared->chunks)
                return;
            const size_t begin = chunk * shared->perChunk;
            const size_t end = std::min(scan.entryCount(), begin + shared->perChunk);
            // A chunk that fails still counts as done: its owner waits for
            // every chunk.
            try {
                if (owner)
                    scan.examine(begin, end);
                else
                    scan.examineElsewhere(begin, end);
            } catch (const std::bad_alloc &) {
                haltForLackOfMemory();
            }
            std::lock_guard<std::mutex> lock(mutex);
            if (++shared->chunksDone == shared->chunks)
                scanDone.notify_all();
        }
    }

    // Outside the lock too: the sub-folders left out by their paths, none
    // where no entry is a path.
    std::vector<bool> excludedByPath(const QByteArray &utf8Path, const FolderListing &listing) const
    {
        std::vector<bool> out;
        if (!excluded.hasPaths())
            return out;
        out.reserve(listing.subFolders.size());
        for (const ListedFolder &sub : listing.subFolders) {
            const QByteArrayView name = listing.nameOf(sub);
            QByteArray path = utf8Path;
            path.append('/').append(name.data(), name.size());
            out.push_back(excluded.excludesPath(QString::fromUtf8(path)));
        }
        return out;
    }

    // Computed outside the lock: a folder without identity, or on a device
    // whose identities are not to be trusted, is looked up by its canonical
    // path.
    std::vector<FolderKey> subFolderKeys(const QByteArray &utf8Path,
                                         const FolderListing &listing) const
    {
        std::vector<FolderKey> keys;
        keys.reserve(listing.subFolders.size());
        for (const ListedFolder &sub : listing.subFolders) {
            if (sub.identified && !untrusted.contains(sub.device)) {
                keys.push_back(FolderKey{sub.identity(), QString()});
                continue;
            }
            const QByteArrayView name = listing.nameOf(sub);
            QByteArray path = utf8Path;
            path.append('/').append(name.data(), name.size());
            keys.push_back(folderKey(FileIdentity(), QString::fromUtf8(path)));
        }
        return keys;
    }

    ListingRules rules;
    const FolderExclusion &excluded = rules.filter().excludedFolders;
    const int threads;
    const std::atomic<bool> &stop;
    SearchCounters *counters;
    std::deque<FolderListing> *listings;
    const DeviceSet &untrusted;

    std::mutex mutex;
    std::condition_variable wake;     // jobs to take, or none left anywhere
    std::condition_variable scanDone; // a large folder's chunks or helpers done
    std::deque<ListingJob> jobs;
    std::unordered_map<FolderKey, qint32, FolderKeyHash> listingOf;
    std::vector<FolderStamp> stamps; // per listing
    DeviceSet clashes;
    DeviceSet reachedAgain;
    int busy = 0;
    std::atomic<bool> outOfMemory{false};
};

// Fixes the collection order: each folder's own files, then its sub-folders
// in listing order, depth first; a folder already entered is passed over.
class OrderPass
{
public:
    OrderPass(CollectedFiles *out, const FolderExclusion &excluded, const std::atomic<bool> &stop,
              SearchCounters *counters)
        : out(out)
        , excluded(excluded)
        , stop(stop)
        , counters(counters)
        , entered(out->listings.size(), false)
        , longest(longestOpenablePath())
    {
    }

    bool addFolder(const QString &folder, qint32 listing)
    {
        if (listing < 0 || entered[size_t(listing)])
            return true;
        entered[size_t(listing)] = true;
        // Each folder keeps its parent and its name; only the length of its
        // path is followed here, for the bound on paths.
        struct Frame
        {
            quint32 folder;
            size_t nextSub;
            qsizetype utf8Length;
        };
        const auto searched = quint32(out->searchedFolders.size());
        out->searchedFolders.push_back(SearchedFolder{folder, folder.toUtf8()});
        const qsizetype topLength = out->searchedFolders.back().utf8Path.size();
        std::vector<Frame> descent;
        descent.push_back(
            Frame{enterFolder(WalkedFolder{-1, listing, searched, 0}, topLength), 0, topLength});
        while (!descent.empty()) {
            if (stop.load(std::memory_order_relaxed))
                return false;
            Frame &top = descent.back();
            const FolderListing &here = out->listings[size_t(out->folders[top.folder].listing)];
            if (top.nextSub >= here.subFolders.size()) {
                descent.pop_back();
                continue;
            }
            const ListedFolder &sub = here.subFolders[top.nextSub++];
            if (sub.listing < 0 || entered[size_t(sub.listing)])
                continue;
            const qsizetype length = top.utf8Length + 1 + sub.nameLength;
            if (length > longest)
                continue;
            // The lister may have reached this folder through another path
            // (a link): the path it is entered through here is the one that
            // counts, whatever the threads' timing.
            if (excluded.hasPaths() && excludedPath(top.folder, here.nameOf(sub)))
                continue;
            entered[size_t(sub.listing)] = true;
            const quint32 child = enterFolder(
                WalkedFolder{qint32(top.folder), sub.listing, sub.nameOffset, sub.nameLength},
                length);
            descent.push_back(Frame{child, 0, length});
        }
        return true;
    }

private:
    bool excludedPath(quint32 parent, QByteArrayView name) const
    {
        QByteArray path = out->folderUtf8Path(parent);
        path.append('/').append(name.data(), name.size());
        return excluded.excludesPath(QString::fromUtf8(path));
    }

    quint32 enterFolder(const WalkedFolder &folder, qsizetype utf8Length)
    {
        const auto index = quint32(out->folders.size());
        out->folders.push_back(folder);
        const FolderListing &files = out->listings[size_t(folder.listing)];
        for (size_t i = 0; i < files.files.size(); ++i) {
            // A path the system cannot open is no file the search can use.
            if (utf8Length + 1 + files.files[i].nameLength > longest) {
                counters->add(counters->filesUnreadable, 1);
                continue;
            }
            out->files.push_back(CollectedFile{index, quint32(i)});
        }
        return index;
    }

    CollectedFiles *out;
    const FolderExclusion &excluded;
    const std::atomic<bool> &stop;
    SearchCounters *counters;
    std::vector<bool> entered;
    qsizetype longest;
};

} // namespace

bool walkFolders(const QStringList &folders, const WalkFilter &filter, int threads,
                 const std::atomic<bool> &stop, SearchCounters *counters, CollectedFiles *out)
{
    *out = CollectedFiles();
    std::vector<qint32> topListings;
    DeviceSet untrusted;
    const qint64 collectedBefore = counters->filesCollected.load(std::memory_order_relaxed);
    const qint64 unreadableBefore = counters->filesUnreadable.load(std::memory_order_relaxed);
    const qint64 justCreatedBefore = counters->itemsJustCreated.load(std::memory_order_relaxed);
    const qint64 undecodableBefore = counters->namesUndecodable.load(std::memory_order_relaxed);
    const qint64 foldersBefore = counters->foldersUnreadable.load(std::memory_order_relaxed);
    for (;;) {
        ParallelLister lister(filter, threads, stop, counters, &out->listings, untrusted);
        for (const QString &folder : folders)
            topListings.push_back(lister.addTopFolder(folder));
        lister.run();
        if (lister.ranOutOfMemory())
            throw std::bad_alloc();
        if (stop.load(std::memory_order_relaxed))
            return false;
        // Where two files or folders report one identity though they differ,
        // identities say nothing: folders taken for one another there were
        // entered once for both, so such a device is listed again with its
        // folders known by their paths.
        DeviceSet clashes = lister.folderClashes();
        addFileIdentityClashes(out->listings, threads, &clashes);
        bool listAgain = false;
        for (const quint64 device : clashes.list()) {
            if (untrusted.contains(device))
                continue;
            untrusted.insert(device);
            listAgain = listAgain || lister.reachedTwice().contains(device);
        }
        if (!listAgain)
            break;
        out->listings.clear();
        topListings.clear();
        counters->filesCollected.store(collectedBefore, std::memory_order_relaxed);
        counters->filesUnreadable.store(unreadableBefore, std::memory_order_relaxed);
        counters->itemsJustCreated.store(justCreatedBefore, std::memory_order_relaxed);
        counters->namesUndecodable.store(undecodableBefore, std::memory_order_relaxed);
        counters->foldersUnreadable.store(foldersBefore, std::memory_order_relaxed);
    }
    out->untrustedDevices = untrusted.list();
    OrderPass order(out, filter.excludedFolders, stop, counters);
    for (qsizetype i = 0; i < folders.size(); ++i) {
        if (!order.addFolder(folders[i], topListings[size_t(i)]))
            return false;
        out->folderEnds.push_back(out->count());
    }
    out->files.shrink_to_fit();
    counters->filesCollected.store(out->count(), std::memory_order_relaxed);
    return true;
}
