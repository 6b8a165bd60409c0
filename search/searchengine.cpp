#include "searchengine.h"

#include "contentreader.h"
#include "parallelrun.h"
#include "searchcounters.h"
#include "searchsettings.h"
#include "stagetimer.h"
#include "treewalk.h"

#include <QHashFunctions>
#include <QThread>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

struct Candidate
{
    qint64 size = 0;
    quint64 sample = 0;
    qint32 pos = 0;
    bool readable = true;
};

struct DigestedFile
{
    qint64 size = 0;
    std::array<char, 16> md5{};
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

// Appends to out the entries of every run of equal keys that can match.
template <typename Entry, typename SameKey>
void keepMatchableRuns(const std::vector<Entry> &sorted, qsizetype boundary, SameKey sameKey,
                       std::vector<Entry> *out)
{
    size_t begin = 0;
    while (begin < sorted.size()) {
        size_t end = begin + 1;
        while (end < sorted.size() && sameKey(sorted[begin], sorted[end]))
            ++end;
        if (runCanMatch(sorted.data() + begin, sorted.data() + end, boundary))
            out->insert(out->end(), sorted.begin() + qsizetype(begin), sorted.begin() + qsizetype(end));
        begin = end;
    }
}

// Runs body(reader, i) for i in [0, count) on every pool thread, each with a
// reader of its own; hands out no further index once the stop flag is set.
template <typename Body>
void forEachWithReader(QThreadPool *pool, const CollectedFiles &files, qsizetype count, qsizetype chunk,
                       const std::atomic<bool> &stop, SearchCounters *counters, Body body)
{
    if (count <= 0)
        return;
    std::atomic<qsizetype> next{0};
    const int threads = int(std::min<qsizetype>(pool->maxThreadCount(), (count + chunk - 1) / chunk));
    runOnThreads(pool, threads, [&] {
        ContentReader reader(files, stop, counters);
        for (;;) {
            // Neighbouring indexes come in runs, so files of one folder tend
            // to be read by one thread through one open folder.
            const qsizetype begin = next.fetch_add(chunk, std::memory_order_relaxed);
            for (qsizetype i = begin; i < std::min(begin + chunk, count); ++i) {
                if (stop.load(std::memory_order_relaxed))
                    return;
                body(reader, i);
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
    : byDigest(settings.contrastMd5), filter(makeWalkFilter(settings)), stop(stop), counters(counters)
{
    pool.setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
}

bool SearchEngine::collect(const QStringList &folders)
{
    {
        StageTimer timer(counters, SearchStage::Walking);
        if (!walkFolders(folders, filter, &pool, stop, counters, &collected))
            return false;
    }
    StageTimer timer(counters, SearchStage::Sorting);
    dropSecondPaths();
    return !stop.load(std::memory_order_relaxed);
}

// Hard links, links to collected files and folders reached twice give one
// physical file several paths; only the first in collection order stays.
// Such paths share their size, so sorting by size first finds them.
void SearchEngine::dropSecondPaths()
{
    const qsizetype n = collected.count();
    sizeOrder.resize(size_t(n));
    for (qsizetype pos = 0; pos < n; ++pos) {
        const ListedFile &file = collected.fileAt(pos);
        sizeOrder[size_t(pos)] = SizeEntry{file.size, file.device, file.inode, qint32(pos)};
    }
    std::sort(sizeOrder.begin(), sizeOrder.end(), [](const SizeEntry &a, const SizeEntry &b) {
        if (a.size != b.size)
            return a.size < b.size;
        if (a.device != b.device)
            return a.device < b.device;
        if (a.inode != b.inode)
            return a.inode < b.inode;
        return a.pos < b.pos;
    });
    std::vector<bool> dropped(size_t(n), false);
    bool anyDropped = false;
    for (size_t i = 1; i < sizeOrder.size(); ++i) {
        const SizeEntry &a = sizeOrder[i - 1];
        const SizeEntry &b = sizeOrder[i];
        if (a.size == b.size && a.device == b.device && a.inode == b.inode) {
            dropped[size_t(b.pos)] = true;
            anyDropped = true;
        }
    }
    if (!anyDropped)
        return;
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
    size_t out = 0;
    for (const SizeEntry &entry : sizeOrder) {
        if (newPos[size_t(entry.pos)] < 0)
            continue;
        SizeEntry moved = entry;
        moved.pos = newPos[size_t(entry.pos)];
        sizeOrder[out++] = moved;
    }
    sizeOrder.resize(out);
    counters->filesCollected.store(kept, std::memory_order_relaxed);
}

bool SearchEngine::buildClasses(qsizetype boundary)
{
    if (byDigest)
        return buildContentClasses(boundary);
    buildNameClasses();
    return !stop.load(std::memory_order_relaxed);
}

// Only files that share their size can share their content; among those a
// sample of each file splits most sets before the full MD5, which stays the
// key. Files that cannot be read on the way are left out of every set.
bool SearchEngine::buildContentClasses(qsizetype boundary)
{
    std::vector<Candidate> candidates;
    {
        StageTimer timer(counters, SearchStage::Sorting);
        std::vector<SizeEntry> sized;
        keepMatchableRuns(sizeOrder, boundary,
                          [](const SizeEntry &a, const SizeEntry &b) { return a.size == b.size; }, &sized);
        std::vector<SizeEntry>().swap(sizeOrder);
        candidates.reserve(sized.size());
        for (const SizeEntry &entry : sized)
            candidates.push_back(Candidate{entry.size, 0, entry.pos, true});
        std::sort(candidates.begin(), candidates.end(),
                  [](const Candidate &a, const Candidate &b) { return a.pos < b.pos; });
    }

    std::vector<Candidate> sampled;
    {
        StageTimer timer(counters, SearchStage::Sampling);
        qint64 sampleBytes = 0;
        for (const Candidate &c : candidates)
            sampleBytes += c.size <= ContentReader::wholeSampleLimit ? c.size : 2 * ContentReader::edgeSampleSize;
        counters->add(counters->bytesToDigest, sampleBytes);
        // Candidates come in collection order, where a folder's files are together.
        forEachWithReader(&pool, collected, qsizetype(candidates.size()), 64, stop, counters,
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
        std::sort(candidates.begin(), candidates.end(), [](const Candidate &a, const Candidate &b) {
            if (a.size != b.size)
                return a.size < b.size;
            if (a.sample != b.sample)
                return a.sample < b.sample;
            return a.pos < b.pos;
        });
        keepMatchableRuns(candidates, boundary,
                          [](const Candidate &a, const Candidate &b) {
                              return a.size == b.size && a.sample == b.sample;
                          },
                          &sampled);
        std::vector<Candidate>().swap(candidates);
    }

    std::vector<DigestedFile> digested(sampled.size());
    {
        StageTimer timer(counters, SearchStage::Digesting);
        // Largest first, so one big file does not start last and run alone.
        std::vector<qint32> order(sampled.size());
        qint64 totalBytes = 0;
        for (size_t i = 0; i < sampled.size(); ++i) {
            order[i] = qint32(i);
            totalBytes += sampled[i].size;
        }
        counters->add(counters->bytesToDigest, totalBytes);
        std::stable_sort(order.begin(), order.end(),
                         [&](qint32 a, qint32 b) { return sampled[size_t(a)].size > sampled[size_t(b)].size; });
        // One byte each: threads write neighbouring flags at once.
        std::vector<char> readable(sampled.size(), 0);
        forEachWithReader(&pool, collected, qsizetype(order.size()), 1, stop, counters,
                          [&](ContentReader &reader, qsizetype i) {
                              const size_t index = size_t(order[size_t(i)]);
                              const Candidate &c = sampled[index];
                              QByteArray md5;
                              if (reader.md5(c.pos, &md5) != ContentReader::Outcome::Done)
                                  return;
                              DigestedFile &d = digested[index];
                              d.size = c.size;
                              d.pos = c.pos;
                              std::memcpy(d.md5.data(), md5.constData(), d.md5.size());
                              readable[index] = 1;
                              counters->add(counters->filesDigested, 1);
                          });
        if (stop.load(std::memory_order_relaxed))
            return false;
        size_t out = 0;
        for (size_t i = 0; i < digested.size(); ++i) {
            if (readable[i])
                digested[out++] = digested[i];
        }
        digested.resize(out);
    }

    StageTimer timer(counters, SearchStage::Sorting);
    std::sort(digested.begin(), digested.end(), [](const DigestedFile &a, const DigestedFile &b) {
        if (a.size != b.size)
            return a.size < b.size;
        if (a.md5 != b.md5)
            return a.md5 < b.md5;
        return a.pos < b.pos;
    });
    keyClasses = keyClassesFromSorted(
        collected.count(), digested, [](const DigestedFile &d) { return d.pos; },
        [](const DigestedFile &a, const DigestedFile &b) { return a.size == b.size && a.md5 == b.md5; });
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
    std::sort(named.begin(), named.end(), [this](const NamedFile &a, const NamedFile &b) {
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
