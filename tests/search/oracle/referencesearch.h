#ifndef REFERENCESEARCH_H
#define REFERENCESEARCH_H

#include "dupentry.h"
#include "searchsettings.h"

#include <QList>
#include <QString>
#include <QStringList>

// The search written the slow, obvious way: a plain walk, a full read of every
// file, and the pairwise loops with linear searches of results. It exists only
// to be compared with the engine, so it favours being easy to check by eye.

struct SearchJob
{
    QStringList dirPaths;
    QString mode = "compAll";
    SearchSettings settings;

    QString describe() const;
};

struct SearchOutcome
{
    QList<DupEntry> results;
    QStringList notices; // the type of every signalRet, in the order sent
};

// The files a search compares, in collection order: every folder walked in
// turn, later paths to a physical file already collected dropped.
QStringList referenceCollect(const QStringList &dirPaths, const SearchSettings &settings);

// stopAtNotice: the index of the notice inside which the stop flag is set, as
// a directly connected handler would; -1 for none.
SearchOutcome referenceSearch(const SearchJob &job, int stopAtNotice = -1);

// n notices for n below 8, then n / (n / 8 + 1): what the grouping stage sends.
int stageNoticeCount(int n);

// results split into groups, each a head followed by its members.
QList<QList<DupEntry>> splitGroups(const QList<DupEntry> &results);

bool sameEntries(const QList<DupEntry> &a, const QList<DupEntry> &b);

// What is wrong with the results of a stopped search, given those of the same
// search run to its end; empty when they are a prefix of its groups (the last
// group, with depthAll, may lack its later members).
QString stoppedResultsFault(const QList<DupEntry> &stopped, const QList<DupEntry> &full, bool depthAll);

// What is wrong with the notices of a stopped search: only "progress" until
// one final "End Signal", at least the start and the final "progress", and no
// more than the full search sent. Empty when all is well.
QString stoppedNoticesFault(const QStringList &stopped, const QStringList &full);

// One line per entry ("H path" / "M path", with the mtime), paths shown
// relative to base so failure messages stay readable.
QString describeResults(const QList<DupEntry> &results, const QString &base);

#endif
