// The readability test of the walk on POSIX systems.
#include "walkfilter.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

bool isUnreadable(const QString &path)
{
    // Non-blocking, so that a file swapped for a pipe after the listing
    // cannot hang the walk.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return true;
    ::close(fd);
    return false;
}
