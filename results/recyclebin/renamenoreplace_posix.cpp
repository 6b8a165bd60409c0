/*
 * Gives a file a new name by up to three means in turn, from one exclusive kernel call to a plain
 * rename, leaving the reason in errno.
 */
#include "renamenoreplace.h"

#include <QFile>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool renameAtWithoutReplacing(int fromFolder, const char *from, int toFolder, const char *to)
{
#if defined(Q_OS_LINUX) && defined(RENAME_NOREPLACE)
    if (::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0)
        return true;
    // Only a kernel or file system without the flag falls through; other errors, EEXIST included,
    // are final.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
#endif
    // A second name made atomically, then the first one dropped.
    if (::linkat(fromFolder, from, toFolder, to, 0) == 0) {
        if (::unlinkat(fromFolder, from, 0) == 0)
            return true;
        // The undoing unlinkat may overwrite errno, so the first failure's reason is kept.
        const int error = errno;
        ::unlinkat(toFolder, to, 0);
        errno = error;
        return false;
    }
    if (errno == EEXIST)
        return false;
    // File systems without hard links: checked, then renamed.
    struct stat taken;
    // Not following links makes even a dangling one count as taken.
    if (::fstatat(toFolder, to, &taken, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::renameat(fromFolder, from, toFolder, to) == 0;
}

bool renameWithoutReplacing(const QString &from, const QString &to)
{
    // Both encoded temporaries live until the call returns, keeping the pointers valid.
    return renameAtWithoutReplacing(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD,
                                    QFile::encodeName(to).constData());
}
