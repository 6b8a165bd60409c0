/*
 * Takes a file's identity from its POSIX status, either by path or through a descriptor opened for
 * reading.
 */
#include "fileidentity.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileIdentity fileIdentity(const QString &path)
{
    FileIdentity id;
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        id.device = quint64(st.st_dev);
        id.index = quint64(st.st_ino);
        id.valid = true;
    }
    return id;
}

bool openForReading(const QString &path, quint64, FileIdentity *identity)
{
    // Non-blocking, so that a file swapped for a pipe cannot hang the caller.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st;
    // Asked of the descriptor, not the path, so type and identity belong to the very file that was
    // opened. On failure *identity is left untouched.
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    if (regular && identity)
        *identity = FileIdentity{quint64(st.st_dev), quint64(st.st_ino), true};
    return regular;
}
