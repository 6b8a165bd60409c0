/*
 * Keeps the keys of entered folders in a set, whose insert() tells whether a key is new; an
 * unknown key is not stored.
 */
#include "foldervisits.h"

bool FolderVisits::firstVisit(const FolderKey &key)
{
    return key.isKnown() && entered.insert(key).second;
}
