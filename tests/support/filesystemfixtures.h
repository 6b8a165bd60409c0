#ifndef FILESYSTEMFIXTURES_H
#define FILESYSTEMFIXTURES_H

#include <QString>

// A hard link at `link` to the existing file `target`; false where the
// platform or the file system has none.
bool makeHardLink(const QString &target, const QString &link);

// A file in folder named stem, one more byte (POSIX) or UTF-16 unit
// (Windows, a lone surrogate) that has no UTF-8 form, then suffix, so the
// toolkit cannot name it; false where the file system takes no such name.
bool makeUndecodableFile(const QString &folder, const QString &stem, const QString &suffix = QString());
void removeUndecodableFile(const QString &folder, const QString &stem, const QString &suffix = QString());

// Whether QFile::link makes symbolic links: on Windows it makes .lnk
// shortcuts, and symbolic links need privileges (wine makes none).
bool symbolicLinksPossible();
inline const char *noSymbolicLinks()
{
    return "QFile::link makes .lnk shortcuts on Windows, and symbolic links need privileges there";
}

// Whether this file system takes names without a UTF-8 form: POSIX ones do;
// Windows takes lone surrogates, wine does not.
bool undecodableNamesPossible();

// Whether the program runs under wine, whose shell has no recycle bin
// (IFileOperation cannot recycle there): tests of moves to the bin skip.
bool runsUnderWine();
inline const char *noBinUnderWine()
{
    return "wine's shell has no recycle bin: QFile::moveToTrash fails there";
}

// Makes the file at path one the search cannot open for reading: without
// read permission on POSIX (root passes over it: see UnprivilegedScope), on
// Windows held open by this process sharing nothing, as a program that holds
// a file does, until releaseReadLocks() or the end of the process.
bool lockAgainstReading(const QString &path);
void releaseReadLocks();

#ifdef Q_OS_UNIX
// Removes the tree `name` below the open folder parentFd (AT_FDCWD for the
// current folder) one folder at a time, so trees too deep for path-based
// calls and folders without permissions go too.
void removeTreeAt(int parentFd, const char *name);
#endif

#endif
