#ifndef PATHPIECES_H
#define PATHPIECES_H

#include <QByteArray>
#include <QString>

// Paths longer than the system takes in one call (PATH_MAX), reached as the
// search reaches them: their folders are opened a piece at a time, each
// piece relative to the folder the one before opened. POSIX only.

// Where the last part of a path lies: folder() and name() go to the *at()
// calls (fstatat, openat, renameat). For a path that fits one call the
// folder is AT_FDCWD and the name the whole path.
class PathPlace
{
public:
    explicit PathPlace(const QByteArray &path);
    explicit PathPlace(const QString &path);
    ~PathPlace();
    PathPlace(const PathPlace &) = delete;
    PathPlace &operator=(const PathPlace &) = delete;

    // False when a folder on the way could not be opened (errno tells why).
    bool isReached() const { return reached; }
    int folder() const { return fd; }
    const char *name() const { return rest.constData(); }

private:
    int fd;
    bool reached = true;
    QByteArray rest;
};

// Opens the folder at path, of any length, for reading; -1 when it cannot.
int openFolderAnyLength(const QString &path);

// The folder at path with its links resolved (the toolkit's canonical
// path), also for a path too long for one call; empty when it cannot be
// reached or is no folder.
QString realFolderPath(const QString &path);

// Opens realFolder, a path without links, only when it is reached without
// a detour: a link put in place of it, or of a folder above it, fails.
// -1 when it cannot be opened so.
int openRealFolder(const QString &realFolder);

#endif
