#ifndef PATHSTATUS_H
#define PATHSTATUS_H

#include "fileidentity.h"

#include <QFile>
#include <QString>
#include <QtGlobal>

// What a path names now, links followed, read as the search reads it: also
// a path longer than the system takes in one call, whose folders are then
// opened a piece at a time.
struct PathStatus
{
    enum class Kind { Missing, File, Folder, Other };
    Kind kind = Kind::Missing;
    qint64 size = 0;
    qint64 modifiedMsecs = 0; // since the epoch
    qint64 bornMsecs = 0;     // since the epoch, when hasBirth
    bool hasBirth = false;
    FileIdentity identity; // invalid where the file system gives none

    bool isFile() const { return kind == Kind::File; }
    bool isFolder() const { return kind == Kind::Folder; }
};

PathStatus pathStatus(const QString &path);

// Opens the file at path for reading into *file, reached as pathStatus
// reaches it; false when it cannot.
bool openFileForReading(QFile *file, const QString &path);

// Whether the desktop's programs can take path: the system resolves it in
// one call. A path that does not is reached here, but not by them.
bool desktopCanOpen(const QString &path);

#endif
