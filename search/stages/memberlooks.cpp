#include "memberlooks.h"

#include "parallelrun.h"
#include "searchcounters.h"

#include <algorithm>

namespace {

// Neighbours in collection order share their folder, whose entries are then
// found in the cache of one core.
constexpr qsizetype lookChunk = 64;

} // namespace

MemberLooks::MemberLooks(const Check &check, qsizetype fileCount, SearchCounters *counters,
                         const std::atomic<bool> &stop)
    : check(check)
    , counters(counters)
    , stop(stop)
    , threads(searchThreadCount())
    , looks(size_t(fileCount), Look::NotYet)
    , links(looks.size(), 1)
{
}

MemberLooks::Look MemberLooks::lookAt(qint32 pos)
{
    return check(pos, &links[size_t(pos)]) ? Look::Unchanged : Look::Changed;
}

void MemberLooks::lookAhead(std::vector<qint32> *positions)
{
    // Each position once, so that no two threads write one answer.
    std::sort(positions->begin(), positions->end());
    positions->erase(std::unique(positions->begin(), positions->end()), positions->end());
    positions->erase(std::remove_if(positions->begin(), positions->end(),
                                    [this](qint32 pos) { return looks[size_t(pos)] != Look::NotYet; }),
                     positions->end());
    const qsizetype count = qsizetype(positions->size());
    if (count == 0)
        return;
    std::atomic<qsizetype> next{0};
    // A few files are looked at sooner than a thread is made.
    const int threadCount = int(std::min<qsizetype>(threads, (count + lookChunk - 1) / lookChunk));
    runOnThreads(threadCount, [&] {
        for (;;) {
            const qsizetype begin = next.fetch_add(lookChunk, std::memory_order_relaxed);
            if (begin >= count)
                return;
            for (qsizetype i = begin; i < std::min(begin + lookChunk, count); ++i) {
                if (stop.load(std::memory_order_relaxed))
                    return;
                const qint32 pos = (*positions)[size_t(i)];
                looks[size_t(pos)] = lookAt(pos);
            }
        }
    });
    positions->clear();
}

bool MemberLooks::unchanged(qint32 pos)
{
    Look &look = looks[size_t(pos)];
    if (look == Look::NotYet)
        look = lookAt(pos);
    if (look == Look::Changed) {
        look = Look::ChangedCounted;
        counters->add(counters->filesUnreadable, 1);
    }
    return look == Look::Unchanged;
}
