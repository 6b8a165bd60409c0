#ifndef SHELLBINRECORD_H
#define SHELLBINRECORD_H

#include <QByteArray>
#include <QString>

#include <optional>

// The record Windows' shell keeps beside each file in its recycle bin:
// <volume>\$Recycle.Bin\<SID>\$I…, beside the file itself, $R… with the same
// rest of the name. Read here without the platform, so that it is the same
// everywhere.

struct ShellBinRecord
{
    qint64 version = 0;   // 1 (Vista to 8.1) or 2 (10 on)
    qint64 size = 0;      // of the file, in bytes
    qint64 deletedAt = 0; // FILETIME: 100 ns steps since 1601-01-01 UTC
    QString originalPath; // as the shell wrote it, with \ as separator
};

// Version 1: the version, size and time as 8-byte little-endian numbers,
// then 260 UTF-16 units of path ending in a NUL. Version 2: the same three
// numbers, a 4-byte count of UTF-16 units with the NUL, then the path. None
// for a record cut short, of another version, or naming no path.
std::optional<ShellBinRecord> parseShellBinRecord(const QByteArray &content);

// The record's path beside pathInBin: "$R" at the start of its name becomes
// "$I". Empty when the name does not start with "$R".
QString shellBinRecordPath(const QString &pathInBin);

// Whether two absolute paths name the same place as Windows compares them:
// either separator, letters of any case, with or without the \\?\ prefix
// of long paths (\\?\UNC\ for a share).
bool sameWindowsPath(const QString &a, const QString &b);

// The path as the file calls of Windows take it past 259 characters, with
// the prefix \\?\ (\\?\UNC\ for a share) and \ as separator; shorter
// paths only get their separators.
QString extendedLengthPath(const QString &path);

#endif
