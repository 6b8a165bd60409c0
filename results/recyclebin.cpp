#include "recyclebin.h"

#include "renamenoreplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QString>
#include <QUrl>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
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

QString infoFileOf(const QString &pathInTrash)
{
    const QFileInfo trashed(pathInTrash);
    const QString trashFolder = QFileInfo(trashed.absolutePath()).path();
    return trashFolder + "/info/" + trashed.fileName() + ".trashinfo";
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
    return QFileInfo(infoFileOf(pathInTrash)).isFile();
}

bool settledInTrash(const QString &pathInTrash, const QString &original)
{
    if (landedInTrash(pathInTrash, original))
        return true;
    if (!pathInTrash.isEmpty() && QFileInfo::exists(pathInTrash))
        renameWithoutReplacing(pathInTrash, original);
    return false;
}

// The paths that the Path= of a trashinfo record may mean, absolute. The
// record should hold it percent-encoded, but Qt 6.4 writes it as it is, so
// both readings are offered. A trash at the top of a mount may hold it
// relative to that top.
QStringList recordedOriginals(const QString &infoPath, const QString &pathInTrash)
{
    QFile info(infoPath);
    if (!info.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> lines = info.read(64 * 1024).split('\n');
    if (lines.isEmpty() || lines.first().trimmed() != "[Trash Info]")
        return {};
    for (const QByteArray &line : lines) {
        if (!line.startsWith("Path="))
            continue;
        const QByteArray value = line.mid(5);
        QStringList readings = {QFile::decodeName(value), QUrl::fromPercentEncoding(value)};
        const QString trashFolder = QFileInfo(QFileInfo(pathInTrash).absolutePath()).path();
        QString top = QFileInfo(trashFolder).path();
        if (QFileInfo(top).fileName() == QLatin1String(".Trash"))
            top = QFileInfo(top).path();
        for (QString &reading : readings) {
            if (!reading.startsWith(QLatin1Char('/')))
                reading = QDir::cleanPath(top + "/" + reading);
        }
        return readings;
    }
    return {};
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

// Taking a file back is not built here yet; the README says how it would be.

#endif

} // namespace

bool moveToRecycleBin(const QString &path, QString *pathInBin)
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
    if (!settledInTrash(pathInTrash, original))
        return false;
    if (pathInBin)
        *pathInBin = pathInTrash;
    return true;
}

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)

bool canRestoreFromRecycleBin()
{
    return true;
}

RestoreOutcome restoreFromRecycleBin(const QString &pathInBin, const QString &originalPath)
{
    const QFileInfo trashed(pathInBin);
    if (pathInBin.isEmpty() || trashed.isSymLink() || !trashed.isFile())
        return RestoreOutcome::NotInBin;
    if (!landedInTrash(pathInBin, originalPath))
        return RestoreOutcome::RecordMismatch;
    const QString infoPath = infoFileOf(pathInBin);
    if (!recordedOriginals(infoPath, pathInBin).contains(originalPath))
        return RestoreOutcome::RecordMismatch;
    const QFileInfo place(originalPath);
    if (place.exists() || place.isSymLink())
        return RestoreOutcome::PlaceTaken;
    if (!renameWithoutReplacing(pathInBin, originalPath)) {
        const QFileInfo after(originalPath);
        return after.exists() || after.isSymLink() ? RestoreOutcome::PlaceTaken
                                                   : RestoreOutcome::Failed;
    }
    QFile::remove(infoPath);
    return RestoreOutcome::Restored;
}

#else

bool canRestoreFromRecycleBin()
{
    return false;
}

RestoreOutcome restoreFromRecycleBin(const QString &, const QString &)
{
    return RestoreOutcome::Failed;
}

#endif
