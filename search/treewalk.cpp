/*
 * Collects the files below the searched folders in two passes. ParallelLister reads the folders on
 * several threads and links each sub-folder entry to the number of its listing; those numbers
 * depend on thread timing. OrderPass then follows the links on one thread and lays out dirs and
 * files in the order of the searched folders and of the entries in each listing. The second pass
 * needs the first to be complete, and both pass over paths too long to open.
 */
#include "treewalk.h"

#include "fileidentity.h"
#include "parallelrun.h"
#include "searchcounters.h"

#include <QFile>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace {

// A folder waiting to be read; listing is the slot already reserved for its result.
struct ListingJob
{
    qint32 listing = -1;
    QByteArray utf8Path;
};

// Lists every real folder reachable from the searched folders once, on
// several threads. Which path a folder is listed through does not matter:
// a listing depends only on the folder's entries.
class ParallelLister
{
public:
    ParallelLister(const WalkFilter &filter, const std::atomic<bool> &stop, SearchCounters *counters,
                   std::deque<DirListing> *listings)
        : rules(filter), stop(stop), counters(counters), listings(listings)
    {
    }

    // The listing that will hold the folder, or -1 when it is no folder.
    qint32 addTopFolder(const QString &folder)
    {
        const QByteArray utf8Path = QFile::encodeName(folder);
        const FileIdentity id = folderIdentity(utf8Path);
        if (!id.valid)
            return -1;
        std::lock_guard<std::mutex> lock(mutex);
        return scheduleLocked(id, utf8Path);
    }

    // Call after the top folders are added: with nothing queued and nobody busy, work() returns at
    // once.
    void run(int threads)
    {
        runOnThreads(threads, [this] { work(); });
    }

private:
    // The caller holds the mutex. A folder met before, by another path or as a searched folder
    // inside another, gets its existing number and no second job, which also ends loops.
    qint32 scheduleLocked(const FileIdentity &id, const QByteArray &utf8Path)
    {
        const auto found = listingOf.find(id);
        if (found != listingOf.end())
            return found->second;
        const auto index = qint32(listings->size());
        listings->emplace_back();
        listingOf.emplace(id, index);
        jobs.push_back(ListingJob{index, utf8Path});
        return index;
    }

    void work()
    {
        for (;;) {
            ListingJob job;
            {
                std::unique_lock<std::mutex> lock(mutex);
                // An empty queue is not the end while another thread is reading, as that folder
                // may still bring sub-folders. With one folder queued and four threads, three wait
                // here at busy == 1 until the reader has queued what it found.
                wake.wait(lock, [this] { return !jobs.empty() || busy == 0; });
                if (jobs.empty())
                    return;
                job = std::move(jobs.front());
                jobs.pop_front();
                ++busy;
            }
            DirListing listing;
            // After a stop the remaining jobs are still taken but get empty listings and queue
            // nothing, so the queue drains and the threads end.
            if (!stop.load(std::memory_order_relaxed))
                listDirectory(job.utf8Path, rules, stop, &listing);
            listing.names.squeeze();
            listing.files.shrink_to_fit();
            counters->add(counters->filesCollected, qint64(listing.files.size()));
            const qsizetype longest = longestOpenablePath();
            // Locked only now, so that folders are read in parallel.
            std::lock_guard<std::mutex> lock(mutex);
            if (!stop.load(std::memory_order_relaxed)) {
                for (ListedDir &sub : listing.subDirs) {
                    const QByteArrayView name = listing.nameOf(sub);
                    if (job.utf8Path.size() + 1 + name.size() > longest)
                        continue;
                    FileIdentity id;
                    id.device = sub.device;
                    id.index = sub.inode;
                    id.valid = true;
                    QByteArray path = job.utf8Path;
                    path.append('/').append(name.data(), name.size());
                    sub.listing = scheduleLocked(id, path);
                }
            }
            (*listings)[size_t(job.listing)] = std::move(listing);
            // Lowered under the same lock that queued the sub-folders; otherwise a waiting thread
            // could see no jobs and nobody busy, and leave too soon. All are woken, for new jobs
            // or for the end.
            --busy;
            wake.notify_all();
        }
    }

    ListingRules rules;
    const std::atomic<bool> &stop;
    SearchCounters *counters;
    std::deque<DirListing> *listings;

    // Guards jobs, listingOf, busy and the shared listings.
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<ListingJob> jobs;
    std::unordered_map<FileIdentity, qint32, FileIdentityHash> listingOf;
    int busy = 0;
};

// Fixes the collection order: each folder's own files, then its sub-folders
// in listing order, depth first; a folder already entered is passed over.
class OrderPass
{
public:
    // Build this only when the listings are complete: entered gets one flag for each.
    OrderPass(CollectedFiles *out, const std::atomic<bool> &stop)
        : out(out), stop(stop), entered(out->listings.size(), false), longest(longestOpenablePath())
    {
    }

    // Returns false only on a stop. A folder without a listing, or one already entered, adds
    // nothing: after /a, searching /a/b finds its files taken.
    bool addFolder(const QString &folder, qint32 listing)
    {
        if (listing < 0 || entered[size_t(listing)])
            return true;
        entered[size_t(listing)] = true;
        struct Frame
        {
            quint32 dir;
            size_t nextSub;
        };
        // An explicit stack, so that a deep tree cannot exhaust the call stack. Frames hold an
        // index into dirs, which stays valid while dirs grows.
        std::vector<Frame> descent;
        descent.push_back(Frame{enterDir(folder, QFile::encodeName(folder), listing), 0});
        while (!descent.empty()) {
            if (stop.load(std::memory_order_relaxed))
                return false;
            Frame &top = descent.back();
            const DirListing &here = out->listings[size_t(out->dirs[top.dir].listing)];
            if (top.nextSub >= here.subDirs.size()) {
                descent.pop_back();
                continue;
            }
            const ListedDir &sub = here.subDirs[top.nextSub++];
            if (sub.listing < 0 || entered[size_t(sub.listing)])
                continue;
            const QByteArrayView name = here.nameOf(sub);
            const WalkedDir &parent = out->dirs[top.dir];
            // Tested again because the lister may have reached the folder by a shorter path. It is
            // not marked as entered here, so another path can still lead to it.
            if (parent.utf8Path.size() + 1 + name.size() > longest)
                continue;
            entered[size_t(sub.listing)] = true;
            QByteArray utf8Path = parent.utf8Path;
            utf8Path.append('/').append(name.data(), name.size());
            // The exact bytes of a name survive only in utf8Path, as fromUtf8 replaces what is not
            // valid UTF-8.
            const QString path = parent.path + QLatin1Char('/') + QString::fromUtf8(name);
            const quint32 child = enterDir(path, utf8Path, sub.listing);
            descent.push_back(Frame{child, 0});
        }
        return true;
    }

private:
    quint32 enterDir(const QString &path, const QByteArray &utf8Path, qint32 listing)
    {
        const auto index = quint32(out->dirs.size());
        out->dirs.push_back(WalkedDir{path, utf8Path, listing});
        const DirListing &files = out->listings[size_t(listing)];
        for (size_t i = 0; i < files.files.size(); ++i) {
            // A path the system cannot open is no file the search can use.
            if (utf8Path.size() + 1 + files.files[i].nameLength > longest)
                continue;
            // The index counts skipped files too, since it points into the listing.
            out->files.push_back(CollectedFile{index, quint32(i)});
        }
        return index;
    }

    CollectedFiles *out;
    const std::atomic<bool> &stop;
    std::vector<bool> entered;
    qsizetype longest;
};

} // namespace

bool walkFolders(const QStringList &folders, const WalkFilter &filter, int threads,
                 const std::atomic<bool> &stop, SearchCounters *counters, CollectedFiles *out)
{
    *out = CollectedFiles();
    std::vector<qint32> topListings;
    {
        ParallelLister lister(filter, stop, counters, &out->listings);
        for (const QString &folder : folders)
            topListings.push_back(lister.addTopFolder(folder));
        lister.run(threads);
    }
    if (stop.load(std::memory_order_relaxed))
        return false;
    OrderPass order(out, stop);
    for (qsizetype i = 0; i < folders.size(); ++i) {
        if (!order.addFolder(folders[i], topListings[size_t(i)]))
            return false;
        // The running total after each folder: folders giving 3, 0 and 5 files yield 3, 3, 8.
        out->folderEnds.push_back(out->count());
    }
    out->files.shrink_to_fit();
    // Replaces the lister's running count, which included files whose paths are too long.
    counters->filesCollected.store(out->count(), std::memory_order_relaxed);
    return true;
}
