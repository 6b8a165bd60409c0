#include "folderwalk.h"

#include "fileidentity.h"
#include "foldervisits.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

bool isFlashInfo(const QFileInfo &info, bool isDir)
{
    const QDateTime birth = info.fileTime(QFileDevice::FileBirthTime);
    return isFlashEntry(isDir, birth.isValid(), birth.toMSecsSinceEpoch(),
                        info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch());
}

QStringList listFolder(const QString &folder)
{
    // The order QDir::NoSort falls back to, the default of every QDir, written out.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::AllDirs | QDir::NoDotAndDotDot,
                                  QDir::Name | QDir::IgnoreCase);
}

void appendSubDirs(const QString &folder, const WalkFilter &filter, FolderVisits *entered,
                   QStringList *result)
{
    const QStringList names = listFolder(folder);
    for (const QString &name : names) {
        const QString path = joinPath(folder, name);
        if (!QFileInfo(path).isDir() || skipDir(path, filter))
            continue;
        if (!entered->firstVisit(folderKey(fileIdentity(path), path)))
            continue;
        result->append(path);
        appendSubDirs(path, filter, entered, result);
    }
}

void appendFiles(const QString &folder, const WalkFilter &filter, QStringList *result)
{
    const QStringList names = listFolder(folder);
    for (const QString &name : names) {
        const QString path = joinPath(folder, name);
        if (QFileInfo(path).isFile() && !skipFile(path, filter))
            result->append(path);
    }
}

} // namespace

QString joinPath(const QString &folder, const QString &name)
{
    return folder + QLatin1Char('/') + name;
}

QStringList collectSubDirs(const QString &folder, const WalkFilter &filter)
{
    FolderVisits entered;
    entered.firstVisit(folderKey(fileIdentity(folder), folder));
    QStringList result;
    appendSubDirs(folder, filter, &entered, &result);
    return result;
}

QStringList collectFiles(const QString &folder, const WalkFilter &filter)
{
    QStringList result;
    appendFiles(folder, filter, &result);
    const QStringList subDirs = collectSubDirs(folder, filter);
    for (const QString &dir : subDirs)
        appendFiles(dir, filter, &result);
    return result;
}

bool isFlashDir(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isDir())
        return true;
    return isFlashInfo(info, true);
}

bool isFlashFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return true;
    return isFlashInfo(info, false);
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
    if (suffixExcluded(filter, info.suffix().toLower()))
        return true;
    if (filter.skipHidden)
        return info.isHidden();
    return false;
}
