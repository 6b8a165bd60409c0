#include "recyclebin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QString>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)

// freedesktop.org trash. Qt 6.4 reports success when it cannot establish
// the home trash, yet moves the file into ./files of the working directory
// and leaves an info entry in ./info there. So the home trash is made first,
// nothing is tried without it, and where the file went is checked.

QString homeTrashFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
}

// Makes each missing folder of path with the private mode the XDG base
// directory rules ask for.
bool makePrivatePath(const QString &path)
{
    QStringList missing;
    for (QString folder = QDir::cleanPath(path); !QFileInfo::exists(folder);
         folder = QFileInfo(folder).path()) {
        missing.prepend(folder);
        if (QFileInfo(folder).path() == folder)
            break;
    }
    const auto privateMode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    for (const QString &folder : std::as_const(missing)) {
        if (!QDir().mkdir(folder, privateMode))
            return false;
    }
    return QFileInfo(path).isDir();
}

// The toolkit falls back to the home trash for every file, so without it no
// move is safe.
bool prepareTrash()
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return !dataHome.isEmpty() && makePrivatePath(homeTrashFolder());
}

bool isTrashFolder(const QString &folder, const QString &original)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty())
        return false;
    if (canonical == QFileInfo(homeTrashFolder()).canonicalFilePath())
        return true;
    // A trash at the top of the original file's mount.
    const QString root = QStorageInfo(QFileInfo(original).absolutePath()).rootPath();
    if (root.isEmpty())
        return false;
    const QString uid = QString::number(::getuid());
    const QString top = QDir(root).canonicalPath();
    return canonical == QFileInfo(top + "/.Trash-" + uid).canonicalFilePath()
        || canonical == QFileInfo(top + "/.Trash/" + uid).canonicalFilePath();
}

bool landedInTrash(const QString &pathInTrash, const QString &original)
{
    const QFileInfo trashed(pathInTrash);
    if (pathInTrash.isEmpty() || !trashed.exists())
        return false;
    const QDir filesFolder = trashed.dir();
    if (filesFolder.dirName() != QLatin1String("files"))
        return false;
    const QString trashFolder = QFileInfo(filesFolder.absolutePath()).path();
    if (!isTrashFolder(trashFolder, original))
        return false;
    return QFileInfo(trashFolder + "/info/" + trashed.fileName() + ".trashinfo").isFile();
}

// A rename that never replaces a file now holding the old name; QFile::rename
// would fall back to copying.
bool renameNoReplace(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
#if defined(Q_OS_LINUX) && defined(RENAME_NOREPLACE)
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
#endif
    return !QFileInfo::exists(to) && ::rename(source.constData(), target.constData()) == 0;
}

bool settledInTrash(const QString &pathInTrash, const QString &original)
{
    if (landedInTrash(pathInTrash, original))
        return true;
    if (!pathInTrash.isEmpty() && QFileInfo::exists(pathInTrash))
        renameNoReplace(pathInTrash, original);
    return false;
}

#else

// Windows' shell and macOS' Finder keep their own bin and say where the
// file went; there is nothing to prepare or to second-guess.

bool prepareTrash()
{
    return true;
}

bool settledInTrash(const QString &, const QString &)
{
    return true;
}

#endif

} // namespace

bool moveToRecycleBin(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    const QString original = info.absoluteFilePath();
    if (!prepareTrash())
        return false;
    QString pathInTrash;
    if (!QFile::moveToTrash(original, &pathInTrash))
        return false;
    // Anywhere but a real bin the file goes back where it was.
    return settledInTrash(pathInTrash, original);
}
