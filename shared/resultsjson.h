#ifndef RESULTSJSON_H
#define RESULTSJSON_H

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// What the document tells of one file of a group.
struct ResultFile
{
    qint64 size = -1; // bytes, -1 where unknown
    qint64 mtime = 0; // the modification time, whole seconds since the epoch
    qint32 links = 1; // the names the file has (its hard links)
};

// One group of duplicates as the JSON document lists it: its paths in
// result order, and where known whether each is locked.
struct ResultGroupPaths
{
    QStringList paths;
    QList<bool> locked;      // empty, or one per path
    QList<ResultFile> files; // one per path
};

// {"groups": [{"paths": [head, member, ...], "size": N, "files": [...]},
// ...], "summary": summary}, the document `dupscan --json` writes. "size" is
// the bytes of one copy (the head's); "files" holds one object per path, in
// the same order: {"path", "size", "modified" (ISO 8601 in local time with
// its offset from UTC), "links"}. A group that knows its locks also holds
// "locked": [true, false, ...], one per path.
QJsonObject resultsDocument(const QList<ResultGroupPaths> &groups, const QJsonObject &summary);

// A modification time as the document writes it: local time with its
// offset, "2027-01-04T15:00:00+08:00" ("+00:00" at UTC itself).
QString isoLocalTime(qint64 secsSinceEpoch);

#endif
