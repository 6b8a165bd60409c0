#ifndef LINKSTATUS_H
#define LINKSTATUS_H

#include "dupentry.h"

#include <QString>
#include <QtGlobal>

// What a path itself is now, links not followed: a symbolic link, or a
// file with this many names (hard links). known is false where the path
// cannot be looked at.
struct LinkStatus
{
    bool known = false;
    bool isSymbolicLink = false;
    qint64 links = 1;
};

LinkStatus linkStatus(const QString &path);

// The bytes the disk gets back when entry's path goes to the bin now:
// judged by what the path is at this moment, by what the search saw of it
// where that cannot be read. Asked right before the move, on any thread.
qint64 spaceFreedNow(const DupEntry &entry);

#endif
