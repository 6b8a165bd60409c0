// The folder listing where the Linux calls of folderscan_linux.cpp are
// missing: the whole listing is made by the toolkit in read().
#include "dirlisting.h"

FolderScan::FolderScan(const QByteArray &utf8Path, const ListingRules &rules,
                       const std::atomic<bool> &stop)
    : utf8Path(utf8Path)
    , rules(rules)
    , stop(stop)
{
}

FolderScan::~FolderScan() = default;

FolderAnchor::~FolderAnchor() = default;

void FolderScan::read(FolderAnchor *)
{
    stopped = !listDirectoryPortable(utf8Path, rules, stop, &portable);
}

void FolderScan::examine(size_t, size_t) {}

void FolderScan::examineElsewhere(size_t, size_t) {}

bool FolderScan::finish(DirListing *out)
{
    *out = std::move(portable);
    return !stopped;
}
