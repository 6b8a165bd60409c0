/*
 * Fills a LinkStatus from one fstatat call on the path's last part, reached through PathPlace; an
 * empty path or a failure leaves known false.
 */
#include "linkstatus.h"

#include "pathpieces.h"

#include <fcntl.h>
#include <sys/stat.h>

LinkStatus linkStatus(const QString &path)
{
    LinkStatus status;
    if (path.isEmpty())
        return status;
    const PathPlace place(path);
    struct stat st;
    if (!place.isReached()
        || ::fstatat(place.folder(), place.name(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return status;
    status.known = true;
    status.isSymbolicLink = S_ISLNK(st.st_mode);
    status.links = qint64(st.st_nlink);
    return status;
}
