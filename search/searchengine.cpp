#include "searchengine.h"

#include "contentreader.h"
#include "contentsplitter.h"
#include "parallelrun.h"
#include "parallelsort.h"
#include "searchcounters.h"
#include "searchsettings.h"
#include "stagetimer.h"
#include "treewalk.h"

#include <QHashFunctions>

#include <algorithm>
#include <memory>

namespace {

struct Candidate
{
    qint64 size = 0;
    quint64 sample = 0;
    qint32 pos = 0;
    bool readable = true;
};

// Candidates of one size and sample: sampled[begin, end), compared in the
// stripes tasks[firstTask, lastTask).
struct SameSizeRun
{
    qint64 size = 0;
    size_t begin = 0;
    size_t end = 0;
    size_t firstTask = 0;
    size_t lastTask = 0;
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
    for (size_t i = 0; i < alike.size();) {
        size_t j = i + 1;
        while (j < alike.size() && std::equal(labelsOf(alike[i]), labelsOf(alike[i] + 1), labelsOf(alike[j])))
            ++j;
        if (j - i >= 2) {
            for (size_t m = i; m < j; ++m)
                sets->push_back(members[alike[m]]);
            sets->push_back(-1);
        }
        i = j;
    }
}

struct SetMember
{
    qint32 set = 0;
    qint32 pos = 0;
};

// Whether a run of equal keys can hold a reported pair: two files at all,
// or in a first-folder comparison one on each side of the boundary.
template <typename Entry>
bool runCanMatch(const Entry *begin, const Entry *end, qsizetype boundary)
{
    if (end - begin < 2)
        return false;
    if (boundary < 0)
        return true;
    bool inFirst = false;
    bool inOthers = false;
    for (const Entry *e = begin; e != end; ++e) {
        if (e->pos < boundary)
            inFirst = true;
        else
            inOthers = true;
    }
    return inFirst && inOthers;
}

// Calls take(begin, end) for every run of equal keys that can match.
template <typename Entry, typename SameKey, typename Take>
void forEachMatchableRun(const std::vector<Entry> &sorted, qsizetype boundary, SameKey sameKey, Take take)
{
    size_t begin = 0;
    while (begin < sorted.size()) {
        size_t end = begin + 1;
        while (end < sorted.size() && sameKey(sorted[begin], sorted[end]))
            ++end;
        if (runCanMatch(sorted.data() + begin, sorted.data() + end, boundary))
            take(begin, end);
        begin = end;
    }
}

bool sameFile(const ListedFile &a, const ListedFile &b)
{
    return a.inode == b.inode && a.device == b.device;
}

// Runs body(state, i) for i in [0, count) on every search thread, each with a
// State (a reader of files) of its own; hands out no further index once the
// stop flag is set.
template <typename State, typename Body>
void forEachOnThreads(int threadCount, const CollectedFiles &files, qsizetype count, qsizetype chunk,
                       const std::atomic<bool> &stop, SearchCounters *counters, Body body)
{
    if (count <= 0)
        return;
    std::atomic<qsizetype> next{0};
    const int threads = int(std::min<qsizetype>(threadCount, (count + chunk - 1) / chunk));
    runOnThreads(threads, [&] {
        State state(files, stop, counters);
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

} // namespace

SearchEngine::SearchEngine(const SearchSettings &settings, const std::atomic<bool> &stop,
                           SearchCounters *counters)
    // Both or neither comparison flag set (a hand-edited file): the digest
    // flag alone decides, as it does when keys are built.
    : byDigest(settings.contrastMd5), filter(makeWalkFilter(settings)), threads(searchThreadCount()), stop(stop),
      counters(counters)
{
}

bool SearchEngine::collect(const QStringList &folders)
{
    {
        StageTimer timer(counters, SearchStage::Walking);
        if (!walkFolders(folders, filter, threads, stop, counters, &collected))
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
    struct Identity
    {
        quint64 device;
        quint64 inode;
        qint32 pos;
    };
    std::vector<Identity> identities;
    forEachMatchableRun(sizeOrder, -1, [](const SizeEntry &a, const SizeEntry &b) { return a.size == b.size; },
                        [&](size_t begin, size_t end) {
        if (stop.load(std::memory_order_relaxed))
            return;
        if (end - begin <= 16) {
            for (size_t i = begin + 1; i < end; ++i) {
                const ListedFile &file = collected.fileAt(sizeOrder[i].pos);
                for (size_t j = begin; j < i; ++j) {
                    if (sameFile(file, collected.fileAt(sizeOrder[j].pos))) {
                        dropped[size_t(sizeOrder[i].pos)] = true;
                        anyDropped = true;
                        break;
                    }
                }
            }
            return;
        }
        identities.clear();
        for (size_t i = begin; i < end; ++i) {
            const ListedFile &file = collected.fileAt(sizeOrder[i].pos);
            identities.push_back(Identity{file.device, file.inode, sizeOrder[i].pos});
        }
        std::sort(identities.begin(), identities.end(), [](const Identity &a, const Identity &b) {
            if (a.device != b.device)
                return a.device < b.device;
            return a.inode != b.inode ? a.inode < b.inode : a.pos < b.pos;
        });
        for (size_t i = 1; i < identities.size(); ++i) {
            if (identities[i].device == identities[i - 1].device && identities[i].inode == identities[i - 1].inode) {
                dropped[size_t(identities[i].pos)] = true;
                anyDropped = true;
            }
        }
    });
    if (!anyDropped || stop.load(std::memory_order_relaxed))
        return !stop.load(std::memory_order_relaxed);
    std::vector<qint32> newPos(size_t(n), -1);
    qint32 kept = 0;
    size_t folder = 0;
    std::vector<qsizetype> folderEnds;
    for (qsizetype pos = 0; pos < n; ++pos) {
        while (folder < collected.folderEnds.size() && collected.folderEnds[folder] <= pos) {
            folderEnds.push_back(kept);
            ++folder;
        }
        if (dropped[size_t(pos)])
            continue;
        newPos[size_t(pos)] = kept;
        collected.files[size_t(kept)] = collected.files[size_t(pos)];
        ++kept;
    }
    while (folderEnds.size() < collected.folderEnds.size())
        folderEnds.push_back(kept);
    collected.folderEnds = folderEnds;
    collected.files.resize(size_t(kept));
    collected.files.shrink_to_fit();
    // The renumbering keeps the order, so sizeOrder stays sorted.
    size_t out = 0;
    for (const SizeEntry &entry : sizeOrder) {
        if (newPos[size_t(entry.pos)] >= 0)
            sizeOrder[out++] = SizeEntry{entry.size, newPos[size_t(entry.pos)]};
    }
    sizeOrder.resize(out);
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
// sample of each file splits most sets before the files that are still alike
// are compared whole. Files of equal content are exactly those whose MD5
// digests are equal, barring a made collision: the digests themselves need
// not be computed. Files that cannot be read on the way are left out of
// every set.
bool SearchEngine::buildContentClasses(qsizetype boundary)
{
    std::vector<Candidate> candidates;
    {
        StageTimer timer(counters, SearchStage::Sorting);
        // Collection order, where a folder's files stand together.
        std::vector<char> matchable(size_t(collected.count()), 0);
        forEachMatchableRun(sizeOrder, boundary, [](const SizeEntry &a, const SizeEntry &b) { return a.size == b.size; },
                            [&](size_t begin, size_t end) {
                                for (size_t i = begin; i < end; ++i)
                                    matchable[size_t(sizeOrder[i].pos)] = 1;
                            });
        std::vector<SizeEntry>().swap(sizeOrder);
        for (qsizetype pos = 0; pos < collected.count(); ++pos) {
            if (matchable[size_t(pos)])
                candidates.push_back(Candidate{collected.fileAt(pos).size, 0, qint32(pos), true});
        }
    }
    if (stop.load(std::memory_order_relaxed))
        return false;

    std::vector<Candidate> sampled;
    {
        StageTimer timer(counters, SearchStage::Sampling);
        qint64 sampleBytes = 0;
        for (const Candidate &c : candidates)
            sampleBytes += c.size <= ContentReader::wholeSampleLimit ? c.size : 2 * ContentReader::edgeSampleSize;
        counters->add(counters->bytesToDigest, sampleBytes);
        forEachOnThreads<ContentReader>(threads, collected, qsizetype(candidates.size()), 64, stop, counters,
                          [&](ContentReader &reader, qsizetype i) {
                              Candidate &c = candidates[size_t(i)];
                              // Empty files are all alike; their readability is
                              // tested when they are digested.
                              if (c.size == 0)
                                  return;
                              if (reader.sample(c.pos, &c.sample) == ContentReader::Outcome::Unreadable)
                                  c.readable = false;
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
        forEachMatchableRun(candidates, boundary,
                            [](const Candidate &a, const Candidate &b) {
                                return a.size == b.size && a.sample == b.sample;
                            },
                            [&](size_t begin, size_t end) {
                                sampled.insert(sampled.end(), candidates.begin() + qsizetype(begin),
                                               candidates.begin() + qsizetype(end));
                            });
        std::vector<Candidate>().swap(candidates);
    }

    StageTimer timer(counters, SearchStage::Digesting);
    // Each run of equal size and sample is split by content on one thread,
    // or, when its files are large, in stripes on several; the tasks with
    // most bytes go first, so a big one does not start last and run alone.
    std::vector<qint32> positions(sampled.size());
    std::vector<SameSizeRun> runs;
    std::vector<StripeTask> tasks;
    qint64 totalBytes = 0;
    for (size_t begin = 0; begin < sampled.size();) {
        size_t end = begin + 1;
        while (end < sampled.size() && sampled[end].size == sampled[begin].size
               && sampled[end].sample == sampled[begin].sample)
            ++end;
        const qint64 size = sampled[begin].size;
        const qint64 stripes = size >= 2 * stripeMinLength ? std::min<qint64>(threads, size / stripeMinLength) : 1;
        const qint64 pieces = (size + ContentSplitter::pieceSize - 1) / ContentSplitter::pieceSize;
        const qint64 stripeLength = (pieces + stripes - 1) / stripes * ContentSplitter::pieceSize;
        const size_t firstTask = tasks.size();
        if (stripes == 1) {
            tasks.push_back(StripeTask{runs.size(), 0, size, {}});
        } else {
            for (qint64 from = 0; from < size; from += stripeLength)
                tasks.push_back(StripeTask{runs.size(), from, std::min(size, from + stripeLength), {}});
        }
        runs.push_back(SameSizeRun{size, begin, end, firstTask, tasks.size()});
        totalBytes += size * qint64(end - begin);
        begin = end;
    }
    for (size_t i = 0; i < sampled.size(); ++i)
        positions[i] = sampled[i].pos;
    std::vector<Candidate>().swap(sampled);
    counters->add(counters->bytesToDigest, totalBytes);
    std::vector<qint32> taskOrder(tasks.size());
    for (size_t i = 0; i < tasks.size(); ++i)
        taskOrder[i] = qint32(i);
    auto taskBytes = [&](qint32 t) {
        const StripeTask &task = tasks[size_t(t)];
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
        threads, collected, qsizetype(tasks.size()), 1, stop, counters, [&](ContentSplitter &splitter, qsizetype i) {
            StripeTask &task = tasks[size_t(taskOrder[size_t(i)])];
            const SameSizeRun &run = runs[task.run];
            const bool striped = run.lastTask - run.firstTask > 1;
            splitter.split(positions.data() + run.begin, positions.data() + run.end, run.size, task.from, task.to,
                           boundary, striped ? &runDone[task.run] : nullptr, &task.sets);
            if (striped && task.sets.empty())
                runDone[task.run].store(true, std::memory_order_relaxed);
        });
    if (stop.load(std::memory_order_relaxed))
        return false;
    std::vector<std::vector<qint32>> setsOfRun(runs.size());
    for (size_t r = 0; r < runs.size(); ++r) {
        const SameSizeRun &run = runs[r];
        if (run.lastTask - run.firstTask == 1) {
            setsOfRun[r].swap(tasks[run.firstTask].sets);
            continue;
        }
        std::vector<const std::vector<qint32> *> stripeSets;
        for (size_t t = run.firstTask; t < run.lastTask; ++t)
            stripeSets.push_back(&tasks[t].sets);
        intersectStripes(positions.data() + run.begin, run.end - run.begin, stripeSets, &setsOfRun[r]);
    }

    // Sets numbered in the order found; each set's positions are ascending.
    std::vector<SetMember> setMembers;
    qint32 setCount = 0;
    for (const std::vector<qint32> &sets : setsOfRun) {
        for (const qint32 pos : sets) {
            if (pos < 0)
                ++setCount;
            else
                setMembers.push_back(SetMember{setCount, pos});
        }
    }
    keyClasses = keyClassesFromSorted(
        collected.count(), setMembers, [](const SetMember &m) { return m.pos; },
        [](const SetMember &a, const SetMember &b) { return a.set == b.set; });
    return !stop.load(std::memory_order_relaxed);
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
