/*
 * Turns the search settings into a filter and tests folders and files on disk against it. The
 * result of makeWalkFilter is handed to skipDir and skipFile, which return true for an entry to
 * leave out. Both test the entry's type and age first, then go on to the filter's own rules.
 * Nothing is remembered between calls: each test reads the file system afresh.
 */
#include "walkfilter.h"

#include "searchclock.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

QStringList extensionList(const QString &text)
{
    // Runs of spaces fold into one, so " JPG  png " gives "jpg" and "png". An empty text would
    // still give one empty string, which is why the caller rules that out first.
    return text.simplified().toLower().split(QLatin1Char(' '));
}

// Where the file system records no birth time, the modification time stands
// in for it: an invalid time would read as 1970 and never count as transient.
qint64 birthOrModifiedMsecs(const QFileInfo &info)
{
    const QDateTime birth = info.fileTime(QFileDevice::FileBirthTime);
    if (birth.isValid())
        return birth.toMSecsSinceEpoch();
    return info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch();
}

} // namespace

WalkFilter makeWalkFilter(const SearchSettings &settings)
{
    WalkFilter filter;
    // With both switches on, the admit list wins and the exclude list and shortcut switch are
    // ignored.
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
    filter.skipSubDirs = settings.excludeSub;
    return filter;
}

bool isFlashBirth(qint64 birthMsecs)
{
    const double now = SearchClock::nowMsecs() / 1000.0;
    const double birth = birthMsecs / 1000.0;
    // An age of 1.5 seconds counts as transient, one of exactly 2 does not.
    return now - birth < 2.0;
}

bool isHiddenName(const QString &name)
{
    return name.startsWith(QLatin1Char('.'));
}

bool suffixExcluded(const WalkFilter &filter, const QString &lowerSuffix)
{
    // A file without a suffix arrives as an empty string, so a non-empty admit list normally
    // leaves it out.
    if (!filter.admitExts.isEmpty() && !filter.admitExts.contains(lowerSuffix))
        return true;
    if (!filter.excludeExts.isEmpty() && filter.excludeExts.contains(lowerSuffix))
        return true;
    return false;
}

bool isFlashDir(const QString &path)
{
    const QFileInfo info(path);
    // A folder that has vanished since it was listed is skipped too.
    if (!info.isDir())
        return true;
    return isFlashBirth(birthOrModifiedMsecs(info));
}

bool isFlashFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return true;
    return isFlashBirth(birthOrModifiedMsecs(info));
}

bool isUnreadable(const QString &path)
{
#ifdef Q_OS_UNIX
    // Non-blocking, so that a file swapped for a pipe after the listing
    // cannot hang the walk.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return true;
    ::close(fd);
    return false;
#else
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    file.close();
    return false;
#endif
}

bool skipDir(const QString &path, const WalkFilter &filter)
{
    if (isFlashDir(path))
        return true;
    if (filter.skipHidden && QFileInfo(path).isHidden())
        return true;
    return filter.skipSubDirs;
}

bool skipFile(const QString &path, const WalkFilter &filter)
{
    if (isFlashFile(path))
        return true;
    if (isUnreadable(path))
        return true;
    const QFileInfo info(path);
    // Only the part after the last dot counts: "a.tar.GZ" is tested as "gz".
    if (suffixExcluded(filter, info.suffix().toLower()))
        return true;
    if (filter.skipHidden)
        return info.isHidden();
    return false;
}
