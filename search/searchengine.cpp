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

namespace {

struct Candidate
{
    qint64 size = 0;
    quint64 sample = 0;
    qint32 pos = 0;
    bool readable = true;
};

// Candidates of one size and sample: sampled[begin, end).
struct SameSizeRun
{
    qint64 size = 0;
    size_t begin = 0;
    size_t end = 0;
};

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
    // Each run of equal size and sample is split by content on one thread;
    // the runs with most bytes go first, so a big one does not start last
    // and run alone.
    std::vector<qint32> positions(sampled.size());
    std::vector<SameSizeRun> runs;
    qint64 totalBytes = 0;
    for (size_t begin = 0; begin < sampled.size();) {
        size_t end = begin + 1;
        while (end < sampled.size() && sampled[end].size == sampled[begin].size
               && sampled[end].sample == sampled[begin].sample)
            ++end;
        runs.push_back(SameSizeRun{sampled[begin].size, begin, end});
        totalBytes += sampled[begin].size * qint64(end - begin);
        begin = end;
    }
    for (size_t i = 0; i < sampled.size(); ++i)
        positions[i] = sampled[i].pos;
    std::vector<Candidate>().swap(sampled);
    counters->add(counters->bytesToDigest, totalBytes);
    std::stable_sort(runs.begin(), runs.end(), [](const SameSizeRun &a, const SameSizeRun &b) {
        return a.size * qint64(a.end - a.begin) > b.size * qint64(b.end - b.begin);
    });
    std::vector<std::vector<qint32>> setsOfRun(runs.size());
    forEachOnThreads<ContentSplitter>(threads, collected, qsizetype(runs.size()), 1, stop, counters,
                                      [&](ContentSplitter &splitter, qsizetype i) {
                                          const SameSizeRun &run = runs[size_t(i)];
                                          splitter.split(positions.data() + run.begin, positions.data() + run.end,
                                                         run.size, boundary, &setsOfRun[size_t(i)]);
                                      });
    if (stop.load(std::memory_order_relaxed))
        return false;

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
