#ifndef WALKFILTER_H
#define WALKFILTER_H

#include "searchsettings.h"

#include <QString>
#include <QStringList>

// The filters of one folder walk, derived from the search settings.
struct WalkFilter
{
    QStringList admitExts;   // lower case, no dots; when not empty only these are kept
    QStringList excludeExts; // lower case, no dots; "lnk" when shortcuts are excluded
    bool skipHidden = false;
    bool skipSubDirs = false;
};

WalkFilter makeWalkFilter(const SearchSettings &settings);

bool skipDir(const QString &path, const WalkFilter &filter);
bool skipFile(const QString &path, const WalkFilter &filter);
bool isFlashDir(const QString &path);
bool isFlashFile(const QString &path);
bool isUnreadable(const QString &path);

// The pieces of the tests above that depend only on an entry's name or times,
// shared with the engine's own listing so that both decide alike.
bool isFlashBirth(qint64 birthMsecs);
bool isHiddenName(const QString &name);
bool suffixExcluded(const WalkFilter &filter, const QString &lowerSuffix);

#endif
