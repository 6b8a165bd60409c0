#ifndef FOLDERVISITS_H
#define FOLDERVISITS_H

#include "fileidentity.h"

#include <unordered_set>

// The folders the reference walk has entered.
class FolderVisits
{
public:
    // True the first time the folder is met; false when it was entered
    // before, and for a folder that cannot be told from others.
    bool firstVisit(const FolderKey &key);

private:
    std::unordered_set<FolderKey, FolderKeyHash> entered;
};

#endif
