#ifndef FILESYSTEMFIXTURES_H
#define FILESYSTEMFIXTURES_H

#include <QString>

// A hard link at `link` to the existing file `target`; false where the
// platform or the file system has none.
bool makeHardLink(const QString &target, const QString &link);

#ifdef Q_OS_UNIX
// Removes the tree `name` below the open folder parentFd (AT_FDCWD for the
// current folder) one folder at a time, so trees too deep for path-based
// calls and folders without permissions go too.
void removeTreeAt(int parentFd, const char *name);
#endif

#endif
