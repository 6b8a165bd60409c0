#ifndef RESULTSJSON_H
#define RESULTSJSON_H

#include <QJsonObject>
#include <QList>
#include <QStringList>

// One group of duplicates as the JSON document lists it: its paths in
// result order, and where known whether each is locked.
struct ResultGroupPaths
{
    QStringList paths;
    QList<bool> locked; // empty, or one per path
};

// {"groups": [{"paths": [head, member, ...]}, ...], "summary": summary}, the
// document `dupscan --json` writes; a group that knows its locks also holds
// "locked": [true, false, ...], one per path.
QJsonObject resultsDocument(const QList<ResultGroupPaths> &groups, const QJsonObject &summary);

#endif
