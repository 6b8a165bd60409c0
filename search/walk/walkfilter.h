#ifndef WALKFILTER_H
#define WALKFILTER_H

#include "folderexclusion.h"
#include "searchsettings.h"

#include <QString>
#include <QStringList>

// The filters of one folder walk, derived from the search settings.
struct WalkFilter
{
    QStringList admitExts;   // lower case, no dots; when not empty only these are kept
    QStringList excludeExts; // lower case, no dots; "lnk" when shortcuts are excluded
    bool skipHidden = false;
    bool skipSubFolders = false;
    // Files outside [sizeMin, sizeMax] are passed over; 0 is no bound.
    qint64 sizeMin = 0;
    qint64 sizeMax = 0;
    FolderExclusion excludedFolders;

    bool sizeOutside(qint64 size) const
    {
        return (sizeMin > 0 && size < sizeMin) || (sizeMax > 0 && size > sizeMax);
    }
};

WalkFilter makeWalkFilter(const SearchSettings &settings);

// True when the file cannot be opened for reading. One file per platform:
// walkfilter_posix.cpp, walkfilter_win.cpp.
bool isUnreadable(const QString &path);

// The tests of an entry that depend only on its name or times, shared by the
// engine's listing and the reference walk the tests hold it to, so that both
// decide alike.
// The transient test of a file or folder from its times; hasBirth false when
// the file system records no birth time.
bool isFlashEntry(bool isFolder, bool hasBirth, qint64 birthMsecs, qint64 modifiedMsecs);
bool suffixExcluded(const WalkFilter &filter, const QString &lowerSuffix);

#endif
