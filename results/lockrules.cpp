/*
 * Turns a lock rule into decisions per file: locksForGroup judges one group's entries, and
 * rowLocksByRule feeds it the shown rows of each model group and maps the answers back to row
 * numbers. The model is only read; the result is a list of (row, locked) pairs. Paths are compared
 * as plain strings with "/" separators, case included.
 */
#include "lockrules.h"

#include "resultsmodel.h"

#include <QTextBoundaryFinder>

#include <functional>

namespace {

// The first entry for which no other comes before it under `before`.
int firstBest(const QList<DupEntry> &group,
              const std::function<bool(const DupEntry &, const DupEntry &)> &before)
{
    int best = 0;
    for (int at = 1; at < group.size(); ++at) {
        // Replacing only on a strict win keeps the earliest of equals: times 5, 9, 9 under Newest
        // give index 1.
        if (before(group.at(at), group.at(best)))
            best = at;
    }
    return best;
}

// A path's length as one reads it: an emoji or a flag is one character,
// though two or four in UTF-16.
qsizetype readLength(const QString &text)
{
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    qsizetype length = 0;
    while (characters.toNextBoundary() > 0)
        ++length;
    return length;
}

} // namespace

bool isPathInFolder(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    // A root keeps its trailing "/"; other folders have none.
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    // The "/" ending the prefix keeps "/a/bc" out of "/a/b"; the size check keeps a root from
    // containing itself.
    return path.startsWith(prefix) && path.size() > prefix.size();
}

QString folderOfPath(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    // "/x" and "C:/x" are in a root, which keeps its "/".
    const bool inRoot = slash == 0 || (slash == 2 && path.at(1) == QLatin1Char(':'));
    // In "C:/x" the slash is at 2 and left(3) gives "C:/"; in "/a/b" it is also at 2, but without
    // the colon left(2) gives "/a".
    return path.left(inRoot ? slash + 1 : slash);
}

QList<bool> locksForGroup(const QList<DupEntry> &group, LockRule rule, const QString &folder)
{
    QList<bool> locks(group.size(), false);
    if (group.isEmpty())
        return locks;
    switch (rule) {
    case LockRule::Newest:
        locks[firstBest(
            group, [](const DupEntry &a, const DupEntry &b) { return a.mtime > b.mtime; })] = true;
        break;
    case LockRule::Oldest:
        locks[firstBest(
            group, [](const DupEntry &a, const DupEntry &b) { return a.mtime < b.mtime; })] = true;
        break;
    case LockRule::ShortestPath:
        locks[firstBest(group, [](const DupEntry &a, const DupEntry &b) {
            return readLength(a.path) < readLength(b.path);
        })] = true;
        break;
    case LockRule::InFolder: {
        bool any = false;
        for (int at = 0; at < group.size(); ++at) {
            locks[at] = isPathInFolder(group.at(at).path, folder);
            any = any || locks[at];
        }
        if (!any)
            locks[0] = true;
        break;
    }
    }
    return locks;
}

QList<QPair<int, bool>> rowLocksByRule(const ResultsModel &model, LockRule rule,
                                       const QString &folder)
{
    QList<QPair<int, bool>> locks;
    const QList<ResultGroupRows> groups = model.groups();
    for (const ResultGroupRows &group : groups) {
        QList<int> rows;
        QList<DupEntry> shown;
        for (int row = group.first; row <= group.last; ++row) {
            if (model.isHidden(row))
                continue;
            rows << row;
            shown << model.entry(row);
        }
        // Hidden rows are dropped first, so the one kept file is a shown one. Both lists share an
        // index: with rows 4 and 6 shown and 5 hidden, index 1 is row 6. A group hidden entirely
        // adds no pairs.
        const QList<bool> groupLocks = locksForGroup(shown, rule, folder);
        for (int at = 0; at < rows.size(); ++at)
            locks.append({rows.at(at), groupLocks.at(at)});
    }
    return locks;
}

QList<QPair<int, bool>> rowLocksInFolder(const ResultsModel &model, const QString &folder,
                                         bool locked)
{
    QList<QPair<int, bool>> locks;
    for (int row = 0; row < model.rowCount(); ++row) {
        // Rows outside folder get no pair rather than a false one, and no group is guaranteed a
        // lock here.
        if (!model.isHidden(row) && isPathInFolder(model.entry(row).path, folder))
            locks.append({row, locked});
    }
    return locks;
}
