#include "freedspace.h"

#include <algorithm>

qint64 spaceFreedByMove(const DupEntry &entry)
{
    if (entry.isSymbolicLink || entry.links > 1)
        return 0;
    return std::max<qint64>(entry.size, 0);
}

qint64 groupFreeableBytes(const QList<DupEntry> &shownMembers)
{
    if (shownMembers.size() < 2)
        return 0;
    // The first copy stays, unless one frees nothing anyway: that one stays.
    qint64 kept = spaceFreedByMove(shownMembers.first());
    qint64 total = 0;
    for (const DupEntry &entry : shownMembers) {
        total += spaceFreedByMove(entry);
        if (entry.isSymbolicLink || entry.links > 1)
            kept = 0;
    }
    return total - kept;
}
