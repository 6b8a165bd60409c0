#include "searchengine.h"

#include "contentreader.h"
#include "contentsplitter.h"
#include "descriptors.h"
#include "keyruns.h"
#include "parallelrun.h"
#include "parallelsort.h"
#include "searchcounters.h"
#include "searchsettings.h"
#include "secondpaths.h"
#include "smallrunsplitter.h"
#include "stagetimer.h"
#include "treewalk.h"

#include <QFileInfo>
#include <QHashFunctions>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

struct Candidate
{
    qint64 size = 0;
    quint64 sample = 0;
    qint32 pos = 0;
    bool readable = true;
};

// Files of one size still alike after their first piece: positions[begin,
// end), the rest of them compared in the stripes tasks[firstTask, lastTask).
struct SameSizeRun
{
    qint64 size = 0;
    size_t begin = 0;
    size_t end = 0;
    size_t firstTask = 0;
    size_t lastTask = 0;
};

// A file's first piece (all of a file no larger than one piece) and its
// digest; run: its run of equal size and sample.
struct HeadEntry
{
    ContentReader::Digest digest;
    qint32 run = 0;
    qint32 pos = 0;
    bool readable = true;
};

// A run of a few files no larger than a piece: positions[begin, end), and
// the sets of equal content among them.
struct SmallRun
{
    qint64 size = 0;
    size_t begin = 0;
    size_t end = 0;
    std::vector<qint32> sets;
};

// The bytes [from, to) of the files of one run, and the sets alike there.
struct StripeTask
{
    size_t run = 0;
    qint64 from = 0;
    qint64 to = 0;
    std::vector<qint32> sets;
};

// Files this large are compared in stripes of at least this length, on
// several threads at once.
constexpr qint64 stripeMinLength = qint64(64) << 20;
// Files no larger than this are read whole at once rather than sampled
// first: a sample would cost them about as much as the whole, and a second
// reading.
constexpr qint64 sampleFloor = 32 * 1024;

// Files read in stripes: those alike in every stripe are alike. members are
// the run's positions, ascending; each stripe's sets as split() gives them.
void intersectStripes(const qint32 *members, size_t count, const std::vector<const std::vector<qint32> *> &stripeSets,
                      std::vector<qint32> *sets)
{
    const size_t k = stripeSets.size();
    std::vector<qint32> labels(count * k, -1);
    for (size_t s = 0; s < k; ++s) {
        qint32 label = 0;
        for (const qint32 pos : *stripeSets[s]) {
            if (pos < 0) {
                ++label;
                continue;
            }
            labels[size_t(std::lower_bound(members, members + count, pos) - members) * k + s] = label;
        }
    }
    auto labelsOf = [&](size_t i) { return labels.begin() + qsizetype(i * k); };
    std::vector<size_t> alike;
    for (size_t i = 0; i < count; ++i) {
        if (std::find(labelsOf(i), labelsOf(i + 1), -1) == labelsOf(i + 1))
            alike.push_back(i);
    }
    std::sort(alike.begin(), alike.end(), [&](size_t a, size_t b) {
        if (!std::equal(labelsOf(a), labelsOf(a + 1), labelsOf(b)))
            return std::lexicographical_compare(labelsOf(a), labelsOf(a + 1), labelsOf(b), labelsOf(b + 1));
        return a < b;
    });
    auto sameLabels = [&](size_t a, size_t b) { return std::equal(labelsOf(a), labelsOf(a + 1), labelsOf(b)); };
    forEachEqualRun(alike, sameLabels, [&](size_t begin, size_t end) {
        if (end - begin < 2)
            return;
        for (size_t m = begin; m < end; ++m)
            sets->push_back(members[alike[m]]);
        sets->push_back(-1);
    });
}

struct SetMember
{
    qint32 set = 0;
    qint32 pos = 0;
};

// Whether the entries [begin, end) of sorted can hold a reported pair.
template <typename Entry>
bool runCanMatch(const std::vector<Entry> &sorted, size_t begin, size_t end, qsizetype boundary)
{
    return canHoldPair(end - begin, boundary, [&](size_t i) { return sorted[begin + i].pos; });
}

// Calls take(begin, end) for every run of equal keys that can match.
template <typename Entry, typename SameKey, typename Take>
void forEachMatchableRun(const std::vector<Entry> &sorted, qsizetype boundary, SameKey sameKey, Take take)
{
    forEachEqualRun(sorted, sameKey, [&](size_t begin, size_t end) {
        if (runCanMatch(sorted, begin, end, boundary))
            take(begin, end);
    });
}

// The identities second paths are told by. On a device whose identities
// cannot be trusted a file is known by its canonical path instead, links
// resolved, so that a link to a collected file is still its second path
// (hard links there are no longer told for one file). Looked up once, and
// only for files that share their size with another.
class PathIdentities
{
public:
    explicit PathIdentities(const CollectedFiles &files)
        : files(files), byPath(files.untrustedDevices.empty() ? 0 : size_t(files.count()), 0)
    {
    }

    FileIdentity identityAt(qint32 pos)
    {
        const ListedFile &file = files.fileAt(pos);
        if (byPath.empty() || files.identitiesTrusted(file.device))
            return file.identity();
        quint64 &key = byPath[size_t(pos)];
        if (key == 0) {
            const QString path = files.pathAt(pos);
            const QString canonical = QFileInfo(path).canonicalFilePath();
            // 0 marks a key not looked up yet.
            key = std::max<quint64>(1, quint64(qHash(canonical.isEmpty() ? path : canonical, 0)));
        }
        return FileIdentity{file.device, key, true};
    }

private:
    const CollectedFiles &files;
    std::vector<quint64> byPath; // per position; 0 not looked up yet
};

// Takes the dropped files out of collected, renumbering the others in
// their order, and out of sizeOrder; returns how many are kept.
qint32 removeDropped(const std::vector<bool> &dropped, CollectedFiles *collected,
                     std::vector<SearchEngine::SizeEntry> *sizeOrder)
{
    const qsizetype n = collected->count();
    std::vector<qint32> newPos(size_t(n), -1);
    qint32 kept = 0;
    size_t folder = 0;
    std::vector<qsizetype> folderEnds;
    for (qsizetype pos = 0; pos < n; ++pos) {
        while (folder < collected->folderEnds.size() && collected->folderEnds[folder] <= pos) {
            folderEnds.push_back(kept);
            ++folder;
        }
        if (dropped[size_t(pos)])
            continue;
        newPos[size_t(pos)] = kept;
        collected->files[size_t(kept)] = collected->files[size_t(pos)];
        ++kept;
    }
    while (folderEnds.size() < collected->folderEnds.size())
        folderEnds.push_back(kept);
    collected->folderEnds = folderEnds;
    collected->files.resize(size_t(kept));
    collected->files.shrink_to_fit();
    // The renumbering keeps the order, so sizeOrder stays sorted.
    size_t out = 0;
    for (const SearchEngine::SizeEntry &entry : *sizeOrder) {
        if (newPos[size_t(entry.pos)] >= 0)
            (*sizeOrder)[out++] = SearchEngine::SizeEntry{entry.size, newPos[size_t(entry.pos)]};
    }
    sizeOrder->resize(out);
    return kept;
}

// Runs body(state, i) for i in [0, count) on every search thread, each with a
// State (a reader of files) of its own; hands out no further index once the
// stop flag is set. Indexes go out in chunks of up to maxChunk, smaller where
// there are few, so that every thread has some.
template <typename State, typename Body>
void forEachOnThreads(int threadCount, const CollectedFiles &files, qsizetype count, qsizetype maxChunk,
                       const std::atomic<bool> &stop, SearchCounters *counters, Body body)
{
    if (count <= 0)
        return;
    const qsizetype chunk = std::clamp<qsizetype>(count / (qsizetype(threadCount) * 4), 1, maxChunk);
    std::atomic<qsizetype> next{0};
    // A folder and a file open at once on each thread, where the limit allows.
    const int threads = threadsForDescriptors(int(std::min<qsizetype>(threadCount, (count + chunk - 1) / chunk)), 2);
    const int descriptors = descriptorsPerThread(threads);
    runOnThreads(threads, [&] {
        State state(files, stop, counters, descriptors);
        for (;;) {
            // Neighbouring indexes come in runs, so files of one folder tend
            // to be read by one thread through one open folder.
            const qsizetype begin = next.fetch_add(chunk, std::memory_order_relaxed);
            for (qsizetype i = begin; i < std::min(begin + chunk, count); ++i) {
                if (stop.load(std::memory_order_relaxed))
                    return;
                body(state, i);
            }
            if (begin + chunk >= count)
                return;
        }
    });
}

// The heads of the sampled files, in collection order, and the size of each
// run of equal size and sample they come from.
struct Heads
{
    std::vector<HeadEntry> entries;
    std::vector<qint64> runSize;
};

// The stages of a comparison by content, in the order they run.
class ContentStages
{
public:
    const CollectedFiles &collected;
    std::vector<SearchEngine::SizeEntry> &sizeOrder;
    const int threads;
    const qsizetype boundary;
    const std::atomic<bool> &stop;
    SearchCounters *counters;
    std::vector<ContentReader::Stamp> &stamps;

    // The files that share their size with another in a way that can match,
    // in collection order, where a folder's files stand together.
    std::vector<Candidate> sameSize()
    {
        StageTimer timer(counters, SearchStage::Sorting);
        std::vector<char> matchable(size_t(collected.count()), 0);
        forEachMatchableRun(sizeOrder, boundary, sameSizeEntry, [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i)
                matchable[size_t(sizeOrder[i].pos)] = 1;
        });
        std::vector<SearchEngine::SizeEntry>().swap(sizeOrder);
        std::vector<Candidate> candidates;
        for (qsizetype pos = 0; pos < collected.count(); ++pos) {
            if (matchable[size_t(pos)])
                candidates.push_back(Candidate{collected.fileAt(pos).size, 0, qint32(pos), true});
        }
        return candidates;
    }

    // Splits the candidates by a sample of their edges where they are larger
    // than the floor: runs of equal size and sample that can still match,
    // positions ascending in each. The candidates go when it returns.
    bool sample(std::vector<Candidate> candidates, std::vector<Candidate> *sampled)
    {
        StageTimer timer(counters, SearchStage::Sampling);
        qint64 sampleBytes = 0;
        for (const Candidate &c : candidates) {
            if (c.size > sampleFloor)
                sampleBytes += 2 * ContentReader::edgeSampleSize;
        }
        counters->add(counters->bytesToDigest, sampleBytes);
        forEachOnThreads<ContentReader>(threads, collected, qsizetype(candidates.size()), 64, stop, counters,
                                        [&](ContentReader &reader, qsizetype i) {
            Candidate &c = candidates[size_t(i)];
            if (c.size <= sampleFloor)
                return;
            if (reader.sample(c.pos, &c.sample) == ContentReader::Outcome::Unreadable) {
                c.readable = false;
                counters->add(counters->filesUnreadable, 1);
            }
        });
        if (stop.load(std::memory_order_relaxed))
            return false;
        candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                        [](const Candidate &c) { return !c.readable; }),
                         candidates.end());
        parallelSort(threads, &candidates, [](const Candidate &a, const Candidate &b) {
            if (a.size != b.size)
                return a.size < b.size;
            if (a.sample != b.sample)
                return a.sample < b.sample;
            return a.pos < b.pos;
        });
        forEachMatchableRun(candidates, boundary, sameSizeAndSample, [&](size_t begin, size_t end) {
            sampled->insert(sampled->end(), candidates.begin() + qsizetype(begin), candidates.begin() + qsizetype(end));
        });
        return !stop.load(std::memory_order_relaxed);
    }

    // Appends the sets of equal content among the sampled files to sets,
    // each followed by -1: the small runs byte for byte first, then the
    // first piece of every other file, then the rest of the larger files
    // still alike.
    bool compare(std::vector<Candidate> sampled, std::vector<qint32> *sets)
    {
        if (!compareSmallRuns(&sampled, sets))
            return false;
        Heads heads;
        if (!digestHeads(sampled, &heads))
            return false;
        std::vector<qint32> positions;
        std::vector<SameSizeRun> runs;
        sortOutHeads(std::move(heads), sets, &positions, &runs);
        if (stop.load(std::memory_order_relaxed))
            return false;
        std::vector<StripeTask> tasks = planStripes(runs);
        if (!compareStripes(positions, runs, &tasks))
            return false;
        joinStripes(positions, runs, tasks, sets);
        return true;
    }

private:
    // Runs of a few files no larger than a piece are compared byte for
    // byte, each file read once and no further than it is like another, and
    // their sets go to sets: for them that is cheaper than a digest. Each
    // file is opened here first, as it is recorded in stamps. Their files
    // are taken out of sampled, which keeps the other runs in their order.
    bool compareSmallRuns(std::vector<Candidate> *sampled, std::vector<qint32> *sets)
    {
        std::vector<qint32> positions;
        std::vector<SmallRun> runs;
        qint64 bytes = 0;
        size_t kept = 0;
        forEachEqualRun(*sampled, sameSizeAndSample, [&](size_t begin, size_t end) {
            const qint64 size = (*sampled)[begin].size;
            if (size > ContentSplitter::pieceSize || qsizetype(end - begin) > SmallRunSplitter::maxFiles) {
                // Moved down, never past begin: the runs still to come stay as they are.
                std::copy(sampled->begin() + qsizetype(begin), sampled->begin() + qsizetype(end),
                          sampled->begin() + qsizetype(kept));
                kept += end - begin;
                return;
            }
            runs.push_back(SmallRun{size, positions.size(), positions.size() + (end - begin), {}});
            for (size_t i = begin; i < end; ++i)
                positions.push_back((*sampled)[i].pos);
            bytes += size * qint64(end - begin);
        });
        sampled->resize(kept);
        counters->add(counters->bytesToDigest, bytes);
        forEachOnThreads<SmallRunSplitter>(threads, collected, qsizetype(runs.size()), 64, stop, counters,
                                           [&](SmallRunSplitter &splitter, qsizetype i) {
            SmallRun &run = runs[size_t(i)];
            const SmallRunSplitter::Run range{positions.data() + run.begin, positions.data() + run.end, run.size,
                                              boundary};
            splitter.split(range, &stamps, &run.sets);
        });
        if (stop.load(std::memory_order_relaxed))
            return false;
        for (const SmallRun &run : runs)
            sets->insert(sets->end(), run.sets.begin(), run.sets.end());
        return true;
    }

    // Digests the first piece of every file given, in collection order on
    // all threads; each file is opened here first, as it is recorded in
    // stamps. Files that cannot be read are left out of heads.
    bool digestHeads(const std::vector<Candidate> &sampled, Heads *heads)
    {
        std::vector<HeadEntry> &entries = heads->entries;
        std::vector<qint64> &runSize = heads->runSize;
        entries.resize(sampled.size());
        qint64 headBytes = 0;
        for (size_t i = 0; i < sampled.size(); ++i) {
            if (i == 0 || !sameSizeAndSample(sampled[i - 1], sampled[i]))
                runSize.push_back(sampled[i].size);
            entries[i].run = qint32(runSize.size() - 1);
            entries[i].pos = sampled[i].pos;
            headBytes += std::min(sampled[i].size, ContentSplitter::pieceSize);
        }
        parallelSort(threads, &entries, [](const HeadEntry &a, const HeadEntry &b) { return a.pos < b.pos; });
        counters->add(counters->bytesToDigest, headBytes);
        forEachOnThreads<ContentReader>(threads, collected, qsizetype(entries.size()), 64, stop, counters,
                                        [&](ContentReader &reader, qsizetype i) {
            HeadEntry &head = entries[size_t(i)];
            const qint64 size = runSize[size_t(head.run)];
            const qint64 length = std::min(size, ContentSplitter::pieceSize);
            if (reader.digestHead(head.pos, length, &head.digest, &stamps[size_t(head.pos)])
                == ContentReader::Outcome::Unreadable) {
                head.readable = false;
                counters->add(counters->filesUnreadable, 1);
                counters->add(counters->bytesToDigest, -length);
            } else if (size <= ContentSplitter::pieceSize) {
                counters->add(counters->filesDigested, 1);
            }
        });
        if (stop.load(std::memory_order_relaxed))
            return false;
        entries.erase(std::remove_if(entries.begin(), entries.end(), [](const HeadEntry &h) { return !h.readable; }),
                      entries.end());
        return true;
    }

    // Files no larger than a piece are done with their heads: their sets go
    // to sets. The larger ones still alike go to positions, a run of them
    // per set of equal first pieces. The heads go when it returns.
    void sortOutHeads(Heads heads, std::vector<qint32> *sets, std::vector<qint32> *positions,
                      std::vector<SameSizeRun> *runs)
    {
        std::vector<HeadEntry> &entries = heads.entries;
        parallelSort(threads, &entries, [](const HeadEntry &a, const HeadEntry &b) {
            if (a.run != b.run)
                return a.run < b.run;
            if (!(a.digest == b.digest))
                return a.digest < b.digest;
            return a.pos < b.pos;
        });
        auto sameHead = [](const HeadEntry &a, const HeadEntry &b) { return a.run == b.run && a.digest == b.digest; };
        forEachEqualRun(entries, sameHead, [&](size_t begin, size_t end) {
            const qint64 size = heads.runSize[size_t(entries[begin].run)];
            const bool matchable = runCanMatch(entries, begin, end, boundary);
            if (size <= ContentSplitter::pieceSize) {
                for (size_t i = begin; matchable && i < end; ++i)
                    sets->push_back(entries[i].pos);
                if (matchable)
                    sets->push_back(-1);
            } else if (matchable) {
                runs->push_back(SameSizeRun{size, positions->size(), positions->size() + (end - begin), 0, 0});
                for (size_t i = begin; i < end; ++i)
                    positions->push_back(entries[i].pos);
            } else {
                // Told apart by its first piece: compared, and done.
                counters->add(counters->filesDigested, qint64(end - begin));
            }
        });
    }

    // The rest of each run's files, after the first piece, in one stripe, or
    // in several when its files are large, so that several threads share it.
    std::vector<StripeTask> planStripes(std::vector<SameSizeRun> &runs)
    {
        const qint64 from = ContentSplitter::pieceSize;
        std::vector<StripeTask> tasks;
        qint64 totalBytes = 0;
        for (size_t r = 0; r < runs.size(); ++r) {
            SameSizeRun &run = runs[r];
            const qint64 length = run.size - from;
            const qint64 stripes = length >= 2 * stripeMinLength ? std::min<qint64>(threads, length / stripeMinLength) : 1;
            const qint64 pieces = (length + ContentSplitter::pieceSize - 1) / ContentSplitter::pieceSize;
            const qint64 stripeLength = (pieces + stripes - 1) / stripes * ContentSplitter::pieceSize;
            run.firstTask = tasks.size();
            for (qint64 start = from; start < run.size; start += stripeLength)
                tasks.push_back(StripeTask{r, start, std::min(run.size, start + stripeLength), {}});
            run.lastTask = tasks.size();
            totalBytes += length * qint64(run.end - run.begin);
        }
        counters->add(counters->bytesToDigest, totalBytes);
        return tasks;
    }

    // Compares the files side by side in every stripe; the stripes with most
    // bytes go first, so a big one does not start last and run alone.
    bool compareStripes(const std::vector<qint32> &positions, const std::vector<SameSizeRun> &runs,
                        std::vector<StripeTask> *tasks)
    {
        std::vector<qint32> taskOrder(tasks->size());
        for (size_t i = 0; i < tasks->size(); ++i)
            taskOrder[i] = qint32(i);
        auto taskBytes = [&](qint32 t) {
            const StripeTask &task = (*tasks)[size_t(t)];
            const SameSizeRun &run = runs[task.run];
            return (task.to - task.from) * qint64(run.end - run.begin);
        };
        std::stable_sort(taskOrder.begin(), taskOrder.end(),
                         [&](qint32 a, qint32 b) { return taskBytes(a) > taskBytes(b); });
        // A stripe in which no two files are alike leaves nothing for the others.
        std::unique_ptr<std::atomic<bool>[]> runDone(new std::atomic<bool>[runs.size()]);
        for (size_t i = 0; i < runs.size(); ++i)
            runDone[i].store(false, std::memory_order_relaxed);
        forEachOnThreads<ContentSplitter>(
            threads, collected, qsizetype(tasks->size()), 1, stop, counters, [&](ContentSplitter &splitter, qsizetype i) {
                StripeTask &task = (*tasks)[size_t(taskOrder[size_t(i)])];
                const SameSizeRun &run = runs[task.run];
                const bool striped = run.lastTask - run.firstTask > 1;
                ContentSplitter::Task range;
                range.begin = positions.data() + run.begin;
                range.end = positions.data() + run.end;
                range.size = run.size;
                range.from = task.from;
                range.to = task.to;
                range.boundary = boundary;
                range.abandon = striped ? &runDone[task.run] : nullptr;
                range.countsFiles = task.from == ContentSplitter::pieceSize;
                splitter.checkStampsAgainst(&stamps);
                splitter.split(range, &task.sets);
                if (striped && task.sets.empty())
                    runDone[task.run].store(true, std::memory_order_relaxed);
            });
        return !stop.load(std::memory_order_relaxed);
    }

    // Files alike in every stripe of their run are alike.
    static void joinStripes(const std::vector<qint32> &positions, const std::vector<SameSizeRun> &runs,
                            const std::vector<StripeTask> &tasks, std::vector<qint32> *sets)
    {
        for (const SameSizeRun &run : runs) {
            if (run.lastTask - run.firstTask == 1) {
                const std::vector<qint32> &found = tasks[run.firstTask].sets;
                sets->insert(sets->end(), found.begin(), found.end());
                continue;
            }
            std::vector<const std::vector<qint32> *> stripeSets;
            for (size_t t = run.firstTask; t < run.lastTask; ++t)
                stripeSets.push_back(&tasks[t].sets);
            intersectStripes(positions.data() + run.begin, run.end - run.begin, stripeSets, sets);
        }
    }

    static bool sameSizeEntry(const SearchEngine::SizeEntry &a, const SearchEngine::SizeEntry &b)
    {
        return a.size == b.size;
    }
    static bool sameSizeAndSample(const Candidate &a, const Candidate &b)
    {
        return a.size == b.size && a.sample == b.sample;
    }
};

// The key classes of sets listed one after the other, each followed by -1,
// its positions ascending; sets are numbered in the order listed.
KeyClasses keyClassesOfSets(qsizetype fileCount, const std::vector<qint32> &sets)
{
    std::vector<SetMember> setMembers;
    qint32 setCount = 0;
    for (const qint32 pos : sets) {
        if (pos < 0)
            ++setCount;
        else
            setMembers.push_back(SetMember{setCount, pos});
    }
    return keyClassesFromSorted(
        fileCount, setMembers, [](const SetMember &m) { return m.pos; },
        [](const SetMember &a, const SetMember &b) { return a.set == b.set; });
}

} // namespace

SearchEngine::SearchEngine(const SearchSettings &settings, const std::atomic<bool> &stop,
                           SearchCounters *counters)
    : byDigest(!comparesByName(settings))
    , filter(makeWalkFilter(settings))
    , threads(searchThreadCount())
    , stop(stop)
    , counters(counters)
{
}

bool SearchEngine::collect(const QStringList &folders)
{
    {
        StageTimer timer(counters, SearchStage::Walking);
        // Each listing thread holds two folders open at a time: the one it
        // lists and the one it listed before.
        if (!walkFolders(folders, filter, threadsForDescriptors(threads, 2), stop, counters, &collected))
            return false;
    }
    StageTimer timer(counters, SearchStage::Sorting);
    return dropSecondPaths();
}

// Hard links, links to collected files and folders reached twice give one
// physical file several paths; only the first in collection order stays.
// Such paths share their size, so only files of equal size are compared.
bool SearchEngine::dropSecondPaths()
{
    const qsizetype n = collected.count();
    sizeOrder.resize(size_t(n));
    for (qsizetype pos = 0; pos < n; ++pos)
        sizeOrder[size_t(pos)] = SizeEntry{collected.fileAt(pos).size, qint32(pos)};
    parallelSort(threads, &sizeOrder, [](const SizeEntry &a, const SizeEntry &b) {
        return a.size != b.size ? a.size < b.size : a.pos < b.pos;
    });
    if (stop.load(std::memory_order_relaxed))
        return false;
    std::vector<bool> dropped(size_t(n), false);
    bool anyDropped = false;
    SecondPathScratch scratch;
    PathIdentities pathIdentities(collected);
    forEachMatchableRun(sizeOrder, -1, [](const SizeEntry &a, const SizeEntry &b) { return a.size == b.size; },
                        [&](size_t begin, size_t end) {
        if (stop.load(std::memory_order_relaxed))
            return;
        // Positions ascend within a run of one size: collection order.
        const auto identityAt = [&](size_t i) { return pathIdentities.identityAt(sizeOrder[begin + i].pos); };
        const auto mark = [&](size_t i) { dropped[size_t(sizeOrder[begin + i].pos)] = true; };
        if (markSecondPaths(end - begin, identityAt, mark, &scratch))
            anyDropped = true;
    });
    if (!anyDropped || stop.load(std::memory_order_relaxed))
        return !stop.load(std::memory_order_relaxed);
    const qint32 kept = removeDropped(dropped, &collected, &sizeOrder);
    counters->filesCollected.store(kept, std::memory_order_relaxed);
    return !stop.load(std::memory_order_relaxed);
}

bool SearchEngine::buildClasses(qsizetype boundary)
{
    if (byDigest)
        return buildContentClasses(boundary);
    buildNameClasses();
    return !stop.load(std::memory_order_relaxed);
}

// Only files that share their size can share their content; among those a
// sample of each larger file splits most sets, then a few small files still
// alike are compared byte for byte, the first piece of every other
// file still alike is digested, all files at once on every thread, and the
// rest of the larger ones compared piece by piece. Each byte is read once.
// Files of equal content are exactly those whose MD5 digests are equal,
// barring a made collision. Files that cannot be read on the way are left
// out of every set.
bool SearchEngine::buildContentClasses(qsizetype boundary)
{
    comparedStamps.assign(size_t(collected.count()), ContentReader::Stamp{});
    ContentStages stages{collected, sizeOrder, threads, boundary, stop, counters, comparedStamps};
    std::vector<Candidate> candidates = stages.sameSize();
    if (stop.load(std::memory_order_relaxed))
        return false;
    std::vector<Candidate> sampled;
    if (!stages.sample(std::move(candidates), &sampled))
        return false;
    StageTimer timer(counters, SearchStage::Digesting);
    std::vector<qint32> sets;
    if (!stages.compare(std::move(sampled), &sets))
        return false;
    keyClasses = keyClassesOfSets(collected.count(), sets);
    return !stop.load(std::memory_order_relaxed);
}

bool SearchEngine::unchangedSinceCompared(qsizetype pos) const
{
    const ContentReader::Stamp now = ContentReader::stampOf(collected.utf8PathAt(pos));
    if (!byDigest) {
        // Never opened: it must still be the file the walk found.
        const ListedFile &listed = collected.fileAt(pos);
        return now.valid && now.device == listed.device && now.inode == listed.inode;
    }
    return now.valid && now == comparedStamps[size_t(pos)];
}

void SearchEngine::buildNameClasses()
{
    StageTimer timer(counters, SearchStage::Sorting);
    std::vector<SizeEntry>().swap(sizeOrder);
    struct NamedFile
    {
        quint64 hash;
        qint32 pos;
    };
    const qsizetype n = collected.count();
    std::vector<NamedFile> named(static_cast<size_t>(n));
    for (qsizetype pos = 0; pos < n; ++pos) {
        const QByteArrayView name = collected.nameAt(pos);
        named[size_t(pos)] = NamedFile{quint64(qHashBits(name.data(), size_t(name.size()), 0)), qint32(pos)};
    }
    // Names are compared whole only where their hashes agree.
    parallelSort(threads, &named, [this](const NamedFile &a, const NamedFile &b) {
        if (a.hash != b.hash)
            return a.hash < b.hash;
        const int order = collected.nameAt(a.pos).compare(collected.nameAt(b.pos));
        if (order != 0)
            return order < 0;
        return a.pos < b.pos;
    });
    keyClasses = keyClassesFromSorted(
        n, named, [](const NamedFile &f) { return f.pos; },
        [this](const NamedFile &a, const NamedFile &b) {
            return a.hash == b.hash && collected.nameAt(a.pos) == collected.nameAt(b.pos);
        });
}
