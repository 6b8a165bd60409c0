/*
 * Walks folders through Qt and returns the paths that pass the filter. A depth-first recursion
 * appends each sub-folder before descending into it, and files are then listed folder by folder in
 * that order. One set of identities is shared by the whole recursion.
 */
#include "folderwalk.h"

#include "fileidentity.h"
#include "pathnames.h"

#include <QDir>
#include <QFileInfo>

#include <unordered_set>

namespace {

using FolderSet = std::unordered_set<FileIdentity, FileIdentityHash>;

QStringList listFolder(const QString &folder)
{
    // NoSort passed here means the QDir's own default sorting, by name ignoring case, not an
    // unsorted list.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::AllDirs | QDir::NoDotAndDotDot,
                                  QDir::NoSort);
}

void appendSubDirs(const QString &folder, const WalkFilter &filter, FolderSet *entered,
                   QStringList *result)
{
    const QStringList names = listFolder(folder);
    for (const QString &name : names) {
        const QString path = joinPath(folder, name);
        if (!QFileInfo(path).isDir() || skipDir(path, filter))
            continue;
        // Inserted before descending, so a link back to an ancestor is refused; a path skipped by
        // the filter never claims its folder.
        if (!entered->insert(fileIdentity(path)).second)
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

QStringList collectSubDirs(const QString &folder, const WalkFilter &filter)
{
    FolderSet entered;
    // The starting folder counts as entered, so a link to it from below is not listed.
    entered.insert(fileIdentity(folder));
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
