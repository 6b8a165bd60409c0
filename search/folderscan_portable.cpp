// The folder listing where the Linux calls of folderscan_linux.cpp are
// missing: the whole listing is made by the toolkit in read().
#include "dirlisting.h"

void FolderScan::read(FolderAnchor *)
{
    stopped = !listDirectoryPortable(utf8Path, rules, stop, &portable);
}
