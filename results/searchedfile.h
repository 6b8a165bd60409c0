#ifndef SEARCHEDFILE_H
#define SEARCHEDFILE_H

#include "dupentry.h"

// True while entry.path is still the regular file the search compared: of
// the size and modification time it saw, and the same file (device and
// inode) where the file system gave an identity then. An entry without a
// known size never is. Nothing goes to the bin unless it is.
bool isStillAsSearched(const DupEntry &entry);

#endif
