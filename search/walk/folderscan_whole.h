#ifndef FOLDERSCAN_WHOLE_H
#define FOLDERSCAN_WHOLE_H

// The state of the listings made whole in read() (Windows and the
// toolkit's): nothing is left for examine(), only the listing to hand over.
#include "folderscan.h"

struct FolderAnchor::State
{};

struct FolderScan::State
{
    FolderListing listing;
    bool stopped = false;
};

#endif
