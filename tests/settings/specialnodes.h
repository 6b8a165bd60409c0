#ifndef SPECIALNODES_H
#define SPECIALNODES_H

#include <QString>

// What stands at a path, without following a link: "file", "folder",
// "link", "fifo", "socket", "char 1:3", "block 7:0", or "" for nothing.
QString nodeTypeAt(const QString &path);

// Makes a node that is no regular file at path: kind is "fifo", "socket",
// "char" (a device with the numbers of the null device) or "folder".
// False, with why set, where the platform or the user may not.
bool makeSpecialNode(const QString &kind, const QString &path, QString *why);

#endif
