// The folder listing where the Linux calls of folderscan_linux.cpp are
// missing: the whole listing is made by the toolkit in read().
#include "folderscan_whole.h"

#include "testhooks.h"

void FolderScan::read(FolderAnchor *)
{
    if (!runListingHook(utf8Path)) {
        state->listing.listingFailed = true;
        return;
    }
    state->stopped = !listFolderPortable(utf8Path, rules, stop, &state->listing);
}
