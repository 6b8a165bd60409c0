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
    qint64 total = 0;
    qint64 least = spaceFreedByMove(shownMembers.first());
    for (const DupEntry &entry : shownMembers) {
        const qint64 freed = spaceFreedByMove(entry);
        total += freed;
        least = std::min(least, freed);
    }
    return total - least;
}
