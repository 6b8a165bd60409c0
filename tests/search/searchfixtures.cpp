/*
 * Gives the search tests their settings, runs and readable listings. engineCollect and enginePaths
 * read a SearchEngine directly, while runSearch drives a whole WorkerFind and hands back its
 * notices and results. Paths can be cut down to a fixture's root, so that expectations need not
 * name the folder it was built in.
 */
#include "searchfixtures.h"

#include "collectedfiles.h"
#include "noticelog.h"
#include "searchcounters.h"
#include "searchengine.h"
#include "workerfind.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

SearchSettings plainSettings()
{
    SearchSettings settings;
    settings.excludeHide = false;
    settings.excludeLnk = false;
    return settings;
}

SearchSettings settingsFor(bool byDigest, bool depthAll)
{
    SearchSettings settings = plainSettings();
    settings.contrastMd5 = byDigest;
    settings.contrastName = !byDigest;
    settings.depthAll = depthAll;
    settings.depthFirst = !depthAll;
    return settings;
}

QStringList relativeTo(const QString &root, const QStringList &paths)
{
    QStringList out;
    // The slash added to root keeps a sibling out: with root /t/a, /t/a/x becomes x but /t/ab/x
    // stays whole, as does any path not below root.
    for (const QString &path : paths)
        out.append(path.startsWith(root + "/") ? path.mid(root.size() + 1) : path);
    return out;
}

QStringList engineCollect(const QStringList &folders, const SearchSettings &settings)
{
    std::atomic<bool> stop{false};
    SearchCounters counters;
    SearchEngine engine(settings, stop, &counters);
    QStringList paths;
    // A walk that reports failure gives an empty list, the same as one that finds no files.
    if (!engine.collect(folders))
        return paths;
    for (qsizetype pos = 0; pos < engine.files().count(); ++pos)
        paths.append(engine.files().pathAt(pos));
    return paths;
}

QList<QStringList> enginePaths(const SearchEngine &engine, const QString &root)
{
    QList<QStringList> found;
    const FileGroups &groups = engine.groups();
    for (qsizetype g = 0; g < groups.count(); ++g) {
        QStringList paths;
        for (const qint32 *pos = groups.first(g); pos != groups.last(g); ++pos)
            paths.append(engine.files().pathAt(*pos));
        found.append(root.isEmpty() ? paths : relativeTo(root, paths));
    }
    return found;
}

SearchRun runSearch(const QStringList &folders, const QString &mode, const SearchSettings &settings,
                    const std::function<void(WorkerFind *, int)> &onNotice)
{
    SearchRun run;
    WorkerFind worker;
    worker.setDirPaths(folders);
    worker.setMode(mode);
    worker.setSettings(settings);
    // The log is attached before start() so that it can hear the first notice. The callback holds
    // onNotice by reference, which is sound because wait() ends the thread before this function
    // returns. Calling an empty std::function would throw, hence the check.
    const NoticeLog log(&worker, [&onNotice](WorkerFind *w, int index, const QString &) {
        if (onNotice)
            onNotice(w, index);
    });
    worker.start();
    worker.wait();
    run.notices = log.notices();
    run.results = worker.resultsSnapshot();
    return run;
}

QStringList describe(const QString &root, const QList<DupEntry> &results)
{
    QStringList lines;
    for (const DupEntry &entry : results)
        lines.append(QString(entry.isFirst ? "H " : "M ") + relativeTo(root, {entry.path}).first());
    return lines;
}
