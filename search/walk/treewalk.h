#ifndef TREEWALK_H
#define TREEWALK_H

#include "collectedfiles.h"
#include "walkfilter.h"

#include <QStringList>

#include <atomic>

struct SearchCounters;

// The search's walk of all its folders, in collection order: folder after
// folder as given, each folder's own files in listing order (by name,
// ignoring case), then its sub-folders in that order, depth first. A real
// folder is entered only once in the whole search. Folders are listed on
// several threads; the collection order is fixed afterwards in one pass, so
// it never depends on thread timing. Returns false when the stop flag ended it.
bool walkFolders(const QStringList &folders, const WalkFilter &filter, int threads,
                 const std::atomic<bool> &stop, SearchCounters *counters, CollectedFiles *out);

#endif
