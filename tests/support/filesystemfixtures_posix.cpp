/*
 * Gives tests the file system conditions they need on POSIX: hard links, unreadable files, names
 * that are not UTF-8, and removal of trees. The questions about the platform have fixed answers
 * here, and locking works through permissions, so no state is kept between calls.
 */
#include "filesystemfixtures.h"

#include <QByteArrayList>
#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool makeHardLink(const QString &target, const QString &link)
{
    return ::link(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

bool symbolicLinksPossible()
{
    return true;
}

bool undecodableNamesPossible()
{
    return true;
}

bool runsUnderWine()
{
    return false;
}

bool lockAgainstReading(const QString &path)
{
    return QFile::setPermissions(path, QFileDevice::WriteOwner);
}

// Nothing is held open here; a file made unreadable keeps its permissions after this call.
void releaseReadLocks() {}

namespace {

QByteArray undecodablePath(const QString &folder, const QString &stem, const QString &suffix)
{
    // The byte 0xff occurs in no UTF-8 text and a QString cannot carry it, so it is joined on
    // after the parts are encoded.
    return QFile::encodeName(folder + QLatin1Char('/') + stem) + "\xff" + QFile::encodeName(suffix);
}

} // namespace

bool makeUndecodableFile(const QString &folder, const QString &stem, const QString &suffix)
{
    const int fd = ::open(undecodablePath(folder, stem, suffix).constData(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

void removeUndecodableFile(const QString &folder, const QString &stem, const QString &suffix)
{
    ::unlink(undecodablePath(folder, stem, suffix).constData());
}

void removeTreeAt(int parentFd, const char *name)
{
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (fd >= 0) {
        // A folder a test took the rights from must still be emptied.
        ::fchmod(fd, 0755);
        // The stream takes over the descriptor, so closedir() closes both, and only after the
        // children are gone.
        DIR *dir = ::fdopendir(fd);
        QByteArrayList names;
        while (const dirent *entry = ::readdir(dir)) {
            if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
                names.append(entry->d_name);
        }
        // unlinkat() without a flag does not remove folders, so a failure leads into the child,
        // which is emptied relative to this descriptor and never by a full path.
        for (const QByteArray &child : names) {
            if (::unlinkat(fd, child.constData(), 0) != 0)
                removeTreeAt(fd, child.constData());
        }
        ::closedir(dir);
    }
    ::unlinkat(parentFd, name, AT_REMOVEDIR);
}
