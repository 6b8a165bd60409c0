// What the listings made whole in read() share (Windows and the toolkit's):
// there is nothing for other threads to examine, and the listing read is
// handed over as it stands.
#include "folderscan_whole.h"

FolderAnchor::FolderAnchor() = default;

FolderAnchor::~FolderAnchor() = default;

FolderScan::FolderScan(const QByteArray &utf8Path, const ListingRules &rules,
                       const std::atomic<bool> &stop)
    : utf8Path(utf8Path)
    , rules(rules)
    , stop(stop)
    , state(std::make_unique<State>())
{
}

FolderScan::~FolderScan() = default;

size_t FolderScan::entryCount() const
{
    return 0;
}

void FolderScan::examine(size_t, size_t) {}

void FolderScan::examineElsewhere(size_t, size_t) {}

bool FolderScan::finish(FolderListing *out)
{
    *out = std::move(state->listing);
    return !state->stopped && !stop.load(std::memory_order_relaxed);
}
