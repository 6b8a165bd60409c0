#ifndef PARALLELSORT_H
#define PARALLELSORT_H

#include "parallelrun.h"

#include <algorithm>
#include <atomic>
#include <vector>

// Sorts items on several threads: slices sorted at once, then merged in
// pairs. less must be a strict weak order that sorts no two items alike
// (break ties, e.g. by position), so the result equals std::sort's.
template <typename T, typename Less>
void parallelSort(int threadCount, std::vector<T> *items, Less less)
{
    const size_t n = items->size();
    const size_t threads = size_t(std::max(1, threadCount));
    if (n < 65536 || threads < 2) {
        std::sort(items->begin(), items->end(), less);
        return;
    }
    std::vector<size_t> bounds;
    for (size_t i = 0; i <= threads; ++i)
        bounds.push_back(n * i / threads);
    std::atomic<size_t> next{0};
    runOnThreads(int(threads), [&] {
        for (size_t slice; (slice = next.fetch_add(1)) < threads;)
            std::sort(items->begin() + qsizetype(bounds[slice]), items->begin() + qsizetype(bounds[slice + 1]), less);
    });
    while (bounds.size() > 2) {
        std::vector<size_t> merged;
        const size_t pairs = (bounds.size() - 1) / 2;
        std::atomic<size_t> nextPair{0};
        runOnThreads(int(std::min(pairs, threads)), [&] {
            for (size_t pair; (pair = nextPair.fetch_add(1)) < pairs;) {
                const auto begin = items->begin() + qsizetype(bounds[2 * pair]);
                std::inplace_merge(begin, items->begin() + qsizetype(bounds[2 * pair + 1]),
                                   items->begin() + qsizetype(bounds[2 * pair + 2]), less);
            }
        });
        for (size_t i = 0; i < bounds.size(); i += 2)
            merged.push_back(bounds[i]);
        if (merged.back() != n)
            merged.push_back(n);
        bounds.swap(merged);
    }
}

#endif
