#ifndef SEARCHCOUNTERS_H
#define SEARCHCOUNTERS_H

#include "searchfigures.h"
#include "searchstage.h"

#include <QtGlobal>

#include <array>
#include <atomic>

// Figures the search publishes while it runs; written by the search threads,
// read from any thread. Relaxed atomics: each figure stands on its own.
struct SearchCounters
{
    std::atomic<int> stage{int(SearchStage::NotStarted)};
    std::atomic<qint64> filesCollected{0};
    std::atomic<qint64> filesDigested{0};
    // Files left out because they could not be read, had gone or changed.
    std::atomic<qint64> filesUnreadable{0};
    // Files and folders left out because their names cannot be decoded.
    std::atomic<qint64> namesUndecodable{0};
    // Folders whose listing the system refused or broke off.
    std::atomic<qint64> foldersUnreadable{0};
    // Files and folders left out as born in the last two seconds.
    std::atomic<qint64> itemsJustCreated{0};
    std::atomic<qint64> bytesToDigest{0};
    std::atomic<qint64> bytesDigested{0};
    std::atomic<qint64> groupsStored{0};
    std::atomic<qint64> filesStored{0};
    std::atomic<qint64> duplicateBytesStored{0};
    std::array<std::atomic<qint64>, searchStageCount> stageMsecs{};

    void add(std::atomic<qint64> &counter, qint64 amount)
    {
        counter.fetch_add(amount, std::memory_order_relaxed);
    }

    SearchFigures figures() const
    {
        const auto read = [](const std::atomic<qint64> &counter) {
            return counter.load(std::memory_order_relaxed);
        };
        SearchFigures f;
        f.stage = SearchStage(stage.load(std::memory_order_relaxed));
        f.filesCollected = read(filesCollected);
        f.filesDigested = read(filesDigested);
        f.filesUnreadable = read(filesUnreadable);
        f.namesUndecodable = read(namesUndecodable);
        f.foldersUnreadable = read(foldersUnreadable);
        f.itemsJustCreated = read(itemsJustCreated);
        // The read bytes only grow and never pass the total: read before
        // it, they stay within it.
        f.bytesDigested = read(bytesDigested);
        f.bytesToDigest = read(bytesToDigest);
        f.groupsStored = read(groupsStored);
        f.filesStored = read(filesStored);
        f.duplicateBytesStored = read(duplicateBytesStored);
        for (size_t s = 0; s < stageMsecs.size(); ++s)
            f.stageMsecs[s] = read(stageMsecs[s]);
        return f;
    }
};

#endif
