/*
 * Walks a folder tree and lists the folders and files that a filter lets through. collectFiles()
 * takes the files of the start folder first, then those of each folder from collectSubFolders(),
 * depth first and in name order. That second list is complete before any file in a sub-folder is
 * looked at. Each folder is entered once per walk, so links that form a loop cannot keep it going.
 */
#include "folderwalk.h"

#include "fileidentity.h"
#include "foldervisits.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

// Some file systems give no birth time, so its validity is passed along with the value.
bool isFlashInfo(const QFileInfo &info, bool isFolder)
{
    const QDateTime birth = info.fileTime(QFileDevice::FileBirthTime);
    return isFlashEntry(isFolder, birth.isValid(), birth.toMSecsSinceEpoch(),
                        info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch());
}

QStringList listFolder(const QString &folder)
{
    // The order QDir::NoSort falls back to, the default of every QDir, written out.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::AllDirs | QDir::NoDotAndDotDot,
                                  QDir::Name | QDir::IgnoreCase);
}

void appendSubFolders(const QString &folder, const WalkFilter &filter, FolderVisits *entered,
                      QStringList *result)
{
    const QStringList names = listFolder(folder);
    for (const QString &name : names) {
        const QString path = joinPath(folder, name);
        // Tested before the visit is recorded: a folder skipped under one path, say a hidden link,
        // can still be entered under another.
        if (!QFileInfo(path).isDir() || skipFolder(path, filter))
            continue;
        if (!entered->firstVisit(folderKey(fileIdentity(path), path)))
            continue;
        // A parent is listed before its own sub-folders, which come before its next sibling.
        result->append(path);
        appendSubFolders(path, filter, entered, result);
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

QStringList collectSubFolders(const QString &folder, const WalkFilter &filter)
{
    FolderVisits entered;
    // Marks the start folder as entered, so a link back to it is not listed as one of its
    // sub-folders.
    entered.firstVisit(folderKey(fileIdentity(folder), folder));
    QStringList result;
    appendSubFolders(folder, filter, &entered, &result);
    return result;
}

QStringList collectFiles(const QString &folder, const WalkFilter &filter)
{
    QStringList result;
    // The start folder is not put to skipFolder(), so its files are collected even if it is hidden
    // or sub-folders are skipped.
    appendFiles(folder, filter, &result);
    const QStringList subFolders = collectSubFolders(folder, filter);
    for (const QString &sub : subFolders)
        appendFiles(sub, filter, &result);
    return result;
}

bool isFlashFolder(const QString &path)
{
    const QFileInfo info(path);
    // Something that is not a folder, or is gone by now, counts as transient and is skipped;
    // isFlashFile() does the same for files.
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

bool skipFolder(const QString &path, const WalkFilter &filter)
{
    if (isFlashFolder(path))
        return true;
    if (filter.skipHidden && QFileInfo(path).isHidden())
        return true;
    // With skipSubFolders set every folder is refused here, and collectSubFolders() returns an
    // empty list.
    return filter.skipSubFolders;
}

bool skipFile(const QString &path, const WalkFilter &filter)
{
    if (isFlashFile(path))
        return true;
    if (isUnreadable(path))
        return true;
    const QFileInfo info(path);
    // suffix() is the part after the last dot. It is put in lower case, so x.TMP and x.tmp are
    // treated alike.
    if (suffixExcluded(filter, info.suffix().toLower()))
        return true;
    if (filter.skipHidden)
        return info.isHidden();
    return false;
}
