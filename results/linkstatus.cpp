#include "linkstatus.h"

#include "freedspace.h"

#include <limits>

qint64 spaceFreedNow(const DupEntry &entry)
{
    const LinkStatus now = linkStatus(entry.path);
    if (!now.known)
        return spaceFreedByMove(entry);
    // A link removed since the search frees the file, one added keeps it.
    DupEntry asNow = entry;
    asNow.isSymbolicLink = now.isSymbolicLink;
    asNow.links = qint32(qMin<qint64>(now.links, std::numeric_limits<qint32>::max()));
    return spaceFreedByMove(asNow);
}
