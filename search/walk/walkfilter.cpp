#include "walkfilter.h"

#include "searchclock.h"

#include <algorithm>

namespace {

QStringList extensionList(const QString &text)
{
    return text.simplified().toLower().split(QLatin1Char(' '));
}

bool isFlashBirth(qint64 birthMsecs)
{
    const double now = SearchClock::nowMsecs() / 1000.0;
    const double birth = birthMsecs / 1000.0;
    // A birth further ahead than the test's own window is a clock fault (a
    // clock that was wrong, an image made elsewhere), not a file being
    // written: taken as transient it would hide the file, or a folder and
    // all below it, for ever.
    const double age = now - birth;
    return age < 2.0 && age >= -2.0;
}

} // namespace

WalkFilter makeWalkFilter(const SearchSettings &settings)
{
    WalkFilter filter;
    if (settings.admitEnable) {
        if (!settings.admitExt.trimmed().isEmpty())
            filter.admitExts = extensionList(settings.admitExt);
    } else if (settings.excludeEnable) {
        if (!settings.excludeExt.trimmed().isEmpty())
            filter.excludeExts = extensionList(settings.excludeExt);
        if (settings.excludeLnk)
            filter.excludeExts.append(QStringLiteral("lnk"));
    }
    filter.skipHidden = settings.excludeHide;
    filter.skipSubFolders = settings.excludeSub;
    // As given: a reading of the settings drops a bound that makes no sense.
    filter.sizeMin = std::max<qint64>(settings.sizeMin, 0);
    filter.sizeMax = std::max<qint64>(settings.sizeMax, 0);
    filter.excludedFolders = FolderExclusion(settings.excludeFolders);
    return filter;
}

bool isFlashEntry(bool isFolder, bool hasBirth, qint64 birthMsecs, qint64 modifiedMsecs)
{
    if (hasBirth)
        return isFlashBirth(birthMsecs);
    // A folder's modification time changes with every entry added or removed:
    // a folder being written to is no transient one.
    if (isFolder)
        return false;
    // The stand-in looks back only: a time in the future (a clock that was
    // wrong, FAT media written east of here) would hide the file for ever.
    const double age = (SearchClock::nowMsecs() - modifiedMsecs) / 1000.0;
    return age >= 0.0 && age < 2.0;
}

bool suffixExcluded(const WalkFilter &filter, const QString &lowerSuffix)
{
    if (!filter.admitExts.isEmpty() && !filter.admitExts.contains(lowerSuffix))
        return true;
    if (!filter.excludeExts.isEmpty() && filter.excludeExts.contains(lowerSuffix))
        return true;
    return false;
}
