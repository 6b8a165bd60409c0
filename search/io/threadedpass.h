#ifndef THREADEDPASS_H
#define THREADEDPASS_H

#include "descriptors.h"
#include "parallelrun.h"

#include <QtGlobal>

#include <algorithm>
#include <atomic>

struct CollectedFiles;
struct SearchCounters;

// Runs body(state, i) for i in [0, count) on every search thread, each with a
// State (a reader of files) of its own; hands out no further index once the
// stop flag is set. Indexes go out in chunks of up to maxChunk, smaller where
// there are few, so that every thread has some.
template <typename State, typename Body>
void forEachOnThreads(int threadCount, const CollectedFiles &files, qsizetype count,
                      qsizetype maxChunk, const std::atomic<bool> &stop, SearchCounters *counters,
                      Body body)
{
    if (count <= 0)
        return;
    const qsizetype chunk =
        std::clamp<qsizetype>(count / (qsizetype(threadCount) * 4), 1, maxChunk);
    std::atomic<qsizetype> next{0};
    // A folder and a file open at once on each thread, where the limit allows.
    const int threads = threadsForDescriptors(
        int(std::min<qsizetype>(threadCount, (count + chunk - 1) / chunk)), 2);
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

#endif
