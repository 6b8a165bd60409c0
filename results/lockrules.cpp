#include "lockrules.h"

#include "resultgroups.h"
#include "resultrows.h"

#include <QSignalBlocker>
#include <QTableWidget>
#include <QTextBoundaryFinder>

#include <functional>

namespace {

// The first entry for which no other comes before it under `before`.
int firstBest(const QList<DupEntry> &group,
              const std::function<bool(const DupEntry &, const DupEntry &)> &before)
{
    int best = 0;
    for (int at = 1; at < group.size(); ++at) {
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
    return path.startsWith(prefix) && path.size() > prefix.size();
}

QString folderOfPath(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    // "/x" and "C:/x" are in a root, which keeps its "/".
    const bool inRoot = slash == 0 || (slash == 2 && path.at(1) == QLatin1Char(':'));
    return path.left(inRoot ? slash + 1 : slash);
}

QList<bool> locksForGroup(const QList<DupEntry> &group, LockRule rule, const QString &folder)
{
    QList<bool> locks(group.size(), false);
    if (group.isEmpty())
        return locks;
    switch (rule) {
    case LockRule::Newest:
        locks[firstBest(group, [](const DupEntry &a, const DupEntry &b) { return a.mtime > b.mtime; })] = true;
        break;
    case LockRule::Oldest:
        locks[firstBest(group, [](const DupEntry &a, const DupEntry &b) { return a.mtime < b.mtime; })] = true;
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

QList<QPair<int, bool>> rowLocksByRule(const QTableWidget *table, LockRule rule,
                                       const QString &folder)
{
    QList<QPair<int, bool>> locks;
    const QList<ResultGroupRows> groups = resultGroups(table);
    for (const ResultGroupRows &group : groups) {
        QList<int> rows;
        QList<DupEntry> shown;
        for (int row = group.first; row <= group.last; ++row) {
            if (isResultRowHidden(table, row))
                continue;
            rows << row;
            shown << resultRowEntry(table, row);
        }
        const QList<bool> groupLocks = locksForGroup(shown, rule, folder);
        for (int at = 0; at < rows.size(); ++at)
            locks.append({rows.at(at), groupLocks.at(at)});
    }
    return locks;
}

QList<QPair<int, bool>> rowLocksInFolder(const QTableWidget *table, const QString &folder,
                                         bool locked)
{
    QList<QPair<int, bool>> locks;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (!isResultRowHidden(table, row) && isPathInFolder(resultRowEntry(table, row).path, folder))
            locks.append({row, locked});
    }
    return locks;
}

void setResultRowLocks(QTableWidget *table, const QList<QPair<int, bool>> &locks)
{
    int first = table->rowCount();
    int last = -1;
    {
        // Each item would tell the view on its own, and the view repaint and
        // tell a screen reader cell by cell.
        const QSignalBlocker quiet(table->model());
        for (const auto &lock : locks) {
            if (lock.first < 0 || lock.first >= table->rowCount()
                || resultRowLocked(table, lock.first) == lock.second)
                continue;
            setResultRowLocked(table, lock.first, lock.second);
            applyLockToRow(table, lock.first);
            first = qMin(first, lock.first);
            last = qMax(last, lock.first);
        }
    }
    if (last >= 0)
        emit table->model()->dataChanged(table->model()->index(first, 0),
                                         table->model()->index(last, table->columnCount() - 1));
}
