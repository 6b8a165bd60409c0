#ifndef FREEDSPACE_H
#define FREEDSPACE_H

#include "dupentry.h"

#include <QList>
#include <QtGlobal>

// The bytes the disk gets back when this entry's path goes to the bin: none
// for a symbolic link, or for a file that keeps another name (a hard link).
qint64 spaceFreedByMove(const DupEntry &entry);

// The bytes a group's shown members free beyond the one copy kept: the
// first, unless a member is a link or has further names, which is then the
// one kept, as its move would free nothing.
qint64 groupFreeableBytes(const QList<DupEntry> &shownMembers);

#endif
