#ifndef LOCKRULES_H
#define LOCKRULES_H

#include "dupentry.h"

#include <QList>
#include <QPair>
#include <QString>

class ResultsModel;

// The rules of "按规则锁定": which copies of each group to keep.
enum class LockRule {
    Newest,       // "保留最新的文件"
    Oldest,       // "保留最旧的文件"
    ShortestPath, // "保留路径最短的文件"
    InFolder,     // "保留第一个文件夹中的文件", "保留此文件夹中的文件"
};

// Whether path lies in folder or in one of its sub-folders (exact names).
bool isPathInFolder(const QString &path, const QString &folder);
// The folder that holds path: "/a/b" for "/a/b/c.txt", "/" for "/c.txt".
QString folderOfPath(const QString &path);

// The locks a rule gives one group's shown files, in table order: Newest,
// Oldest and ShortestPath lock the one file that matches, the first in
// table order among ties; InFolder locks every file in folder. A group with
// no match keeps its first file locked, so each group keeps one.
QList<bool> locksForGroup(const QList<DupEntry> &group, LockRule rule, const QString &folder);

// (row, locked) for every shown row of the table under the rule.
QList<QPair<int, bool>> rowLocksByRule(const ResultsModel &model, LockRule rule,
                                       const QString &folder = QString());
// (row, locked) for every shown row in folder, sub-folders included.
QList<QPair<int, bool>> rowLocksInFolder(const ResultsModel &model, const QString &folder,
                                         bool locked);

#endif
