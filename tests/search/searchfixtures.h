#ifndef SEARCHFIXTURES_H
#define SEARCHFIXTURES_H

#include "dupentry.h"
#include "searchsettings.h"
#include "unprivilegedscope.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <functional>

class SearchEngine;
class WorkerFind;

Q_DECLARE_METATYPE(SearchSettings)

// Settings as the dialog leaves them by default, with hidden files and
// shortcuts kept, so fixtures need no special names.
SearchSettings plainSettings();
// plainSettings() comparing by digest or by name, in all copies or in the
// first copy only.
SearchSettings settingsFor(bool byDigest, bool depthAll);

// Paths of files below root, relative to it, in the given order.
QStringList relativeTo(const QString &root, const QStringList &paths);

// The engine's own walk of folders (after dropping second paths of a file).
QStringList engineCollect(const QStringList &folders, const SearchSettings &settings);

// The engine's groups of equal files, each as its files' paths in position
// order (relative to root where root is given), in the engine's order.
QList<QStringList> enginePaths(const SearchEngine &engine, const QString &root = QString());

struct SearchRun
{
    QList<DupEntry> results;
    QStringList notices;
};

// Runs one search to its end on its own thread. onNotice runs on the worker
// thread right after each notice, with the notice's 0-based index.
SearchRun runSearch(const QStringList &folders, const QString &mode, const SearchSettings &settings,
                    const std::function<void(WorkerFind *, int)> &onNotice = {});

// "H path" / "M path" lines of results, relative to root.
QStringList describe(const QString &root, const QList<DupEntry> &results);

#endif
