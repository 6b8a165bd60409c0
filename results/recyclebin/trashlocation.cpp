/*
 * Picks the trash folder for a file about to be moved, and recognises the trash that a binned file
 * lies in. The first job goes by device numbers: the home trash when it shares the folder's file
 * system, else a trash at the mount's top, found by climbing until the device changes, with
 * folders made on the way. The second creates nothing and goes by folder names, canonical paths
 * and ownership.
 */
#include "trashlocation.h"

#include "pathpieces.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const auto privateMode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// Also for a folder whose path is too long for one call.
bool statOf(const QString &path, struct stat *st)
{
    const PathPlace place(path);
    return place.isReached() && ::fstatat(place.folder(), place.name(), st, 0) == 0;
}

bool lstatOf(const QString &path, struct stat *st)
{
    // Reports a link itself, so a link to a folder fails the S_ISDIR tests made on the result.
    const PathPlace place(path);
    return place.isReached()
        && ::fstatat(place.folder(), place.name(), st, AT_SYMLINK_NOFOLLOW) == 0;
}

QString homeTrashFolder()
{
    const QString dataHome = dataHomeFolder();
    return dataHome.isEmpty() ? QString() : dataHome + "/Trash";
}

// Makes each missing folder of path with the private mode the base
// directory rules ask for.
bool makePrivatePath(const QString &path)
{
    QStringList missing;
    // Climbs to the first folder that exists, putting each missing one in front, because mkdir
    // makes one level at a time: with only /h/.local there, /h/.local/share comes before
    // /h/.local/share/Trash.
    for (QString folder = QDir::cleanPath(path); !QFileInfo::exists(folder);
         folder = QFileInfo(folder).path()) {
        missing.prepend(folder);
        if (QFileInfo(folder).path() == folder)
            break;
    }
    for (const QString &folder : std::as_const(missing)) {
        if (!QDir().mkdir(folder, privateMode))
            return false;
    }
    return QFileInfo(path).isDir();
}

// A folder of ours that is not a link: what a trash at the top of a mount
// must be, since others may write there.
bool isOwnFolder(const QString &path)
{
    struct stat st;
    return lstatOf(path, &st) && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

bool makeOwnFolder(const QString &path)
{
    // exists() follows links, so a dangling link has to be asked about separately. The result of
    // mkdir is not needed: the check after it decides, also when another process made the folder
    // first.
    if (!QFileInfo(path).isSymLink() && !QFileInfo::exists(path))
        QDir().mkdir(path, privateMode);
    return isOwnFolder(path);
}

bool makeFilesAndInfo(const QString &trash)
{
    return makeOwnFolder(trash + "/files") && makeOwnFolder(trash + "/info");
}

// The device of path or, when it does not exist yet, of its nearest folder
// that does.
bool deviceOfNearest(const QString &path, dev_t *device)
{
    struct stat st;
    // A folder made later lands on the file system of its nearest existing parent, so that
    // parent's device answers for it.
    for (QString folder = QDir::cleanPath(path);; folder = QFileInfo(folder).path()) {
        if (statOf(folder, &st)) {
            *device = st.st_dev;
            return true;
        }
        if (QFileInfo(folder).path() == folder)
            return false;
    }
}

// The highest folder above realFolder on the same file system.
QString mountTop(const QString &realFolder, dev_t device)
{
    QString top = QDir::cleanPath(realFolder);
    // With /mnt/usb mounted, /mnt/usb/a/b climbs to /mnt/usb and stops there, as /mnt has another
    // device. The root stops it too, being its own parent.
    for (;;) {
        const QString parent = QFileInfo(top).path();
        struct stat st;
        if (parent == top || !statOf(parent, &st) || st.st_dev != device)
            return top;
        top = parent;
    }
}

QString uidText()
{
    return QString::number(::getuid());
}

TrashFolder topTrashFor(const QString &top)
{
    // Without this the root would give "//.Trash".
    const QString join = top == QLatin1String("/") ? QString() : top;
    const QString shared = join + "/.Trash";
    struct stat st;
    // The shared folder counts only as a real folder with the sticky bit set; if it does not, or
    // our part of it cannot be made, the private .Trash-uid is tried.
    if (lstatOf(shared, &st) && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
        const QString trash = shared + "/" + uidText();
        if (makeOwnFolder(trash) && makeFilesAndInfo(trash))
            return {trash, top};
    }
    const QString trash = join + "/.Trash-" + uidText();
    if (makeOwnFolder(trash) && makeFilesAndInfo(trash))
        return {trash, top};
    return {};
}

} // namespace

QString dataHomeFolder()
{
    const QString configured = QFile::decodeName(qgetenv("XDG_DATA_HOME"));
    if (configured.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(configured);
    const QString home = QFile::decodeName(qgetenv("HOME"));
    if (!home.startsWith(QLatin1Char('/')))
        return QString();
    return QDir::cleanPath(home + "/.local/share");
}

TrashFolder trashFolderFor(const QString &realFolder)
{
    struct stat folder;
    if (!statOf(realFolder, &folder))
        return {};
    const QString home = homeTrashFolder();
    dev_t homeDevice = 0;
    // Once the home trash is on the right device it is the only choice: failing to make it gives
    // no trash, not one at the mount's top.
    if (!home.isEmpty() && deviceOfNearest(home, &homeDevice) && homeDevice == folder.st_dev) {
        if (makePrivatePath(home) && makePrivatePath(home + "/files")
            && makePrivatePath(home + "/info"))
            return {home, QString()};
        return {};
    }
    return topTrashFor(mountTop(realFolder, folder.st_dev));
}

TrashFolder trashFolderHolding(const QString &pathInBin)
{
    // For /h/Trash/files/a this is /h/Trash/files, and trash below becomes /h/Trash.
    const QFileInfo files(QFileInfo(pathInBin).absolutePath());
    if (files.fileName() != QLatin1String("files"))
        return {};
    const QString trash = files.path();
    const QString home = homeTrashFolder();
    if (!home.isEmpty()) {
        // Canonical paths match even when one spelling goes through a link. They are empty for a
        // missing folder, and two empty ones must not count as equal.
        const QString canonical = QFileInfo(trash).canonicalFilePath();
        if (!canonical.isEmpty() && canonical == QFileInfo(home).canonicalFilePath())
            return {trash, QString()};
    }
    if (!isOwnFolder(trash))
        return {};
    const QFileInfo trashInfo(trash);
    if (trashInfo.fileName() == ".Trash-" + uidText())
        return {trash, trashInfo.path()};
    // For uid 1000, /mnt/usb/.Trash/1000 gives /mnt/usb/.Trash here and /mnt/usb as the top.
    const QFileInfo shared(trashInfo.path());
    if (trashInfo.fileName() == uidText() && shared.fileName() == QLatin1String(".Trash"))
        return {trash, shared.path()};
    return {};
}
