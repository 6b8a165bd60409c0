#ifndef TESTHOOKS_H
#define TESTHOOKS_H

#include <QByteArray>
#include <QtGlobal>

// Where tests stand in for a file system that misbehaves in ways a temporary
// folder cannot: reads that never return (a dead network share) and files
// that all report one inode (some FUSE and network file systems). Unset,
// each costs the search one relaxed load.

using ReadHook = void (*)();
// Called before every read of file content, on the reading thread; null
// for none.
void setReadHook(ReadHook hook);
void runReadHook();

using ListingHook = bool (*)(const QByteArray &utf8Path);
// Called before every folder listing, on the listing thread, with the
// folder's path; false makes the listing fail as the system would refuse it
// (an I/O error). Null for none.
void setListingHook(ListingHook hook);
bool runListingHook(const QByteArray &utf8Path);

using InodeRewrite = quint64 (*)(quint64 device, quint64 inode);
// What the listing and the readers take for the inode of a file or folder
// of device; null for the inode as the system gives it.
void setInodeRewrite(InodeRewrite rewrite);
quint64 reportedInode(quint64 device, quint64 inode);

#endif
