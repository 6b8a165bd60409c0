/*
 * Makes hard links and removes folder trees for tests through POSIX calls; where these do not
 * exist, linking reports false.
 */
#include "filesystemfixtures.h"

#include <QByteArrayList>
#include <QFile>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

bool makeHardLink(const QString &target, const QString &link)
{
#ifdef Q_OS_UNIX
    return ::link(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
#else
    Q_UNUSED(target);
    Q_UNUSED(link);
    return false;
#endif
}

#ifdef Q_OS_UNIX
void removeTreeAt(int parentFd, const char *name)
{
    // With O_NOFOLLOW a symbolic link is not opened, so the folder it points to is never emptied.
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (fd >= 0) {
        // A folder a test took the rights from must still be emptied.
        ::fchmod(fd, 0755);
        DIR *dir = ::fdopendir(fd);
        // Names are gathered before anything is removed, because changing a folder while readdir()
        // walks it can make entries go missed.
        QByteArrayList names;
        while (const dirent *entry = ::readdir(dir)) {
            if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
                names.append(entry->d_name);
        }
        for (const QByteArray &child : names) {
            if (::unlinkat(fd, child.constData(), 0) != 0)
                removeTreeAt(fd, child.constData());
        }
        ::closedir(dir);
    }
    ::unlinkat(parentFd, name, AT_REMOVEDIR);
}
#endif
