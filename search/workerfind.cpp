#include "workerfind.h"

#include "freedspace.h"
#include "resourcestop.h"
#include "searchengine.h"

#include <QDeadlineTimer>
#include <QPointer>

#include <algorithm>
#include <new>

WorkerFind::WorkerFind(QObject *parent)
    : QThread(parent)
    , settings(loadSearchSettings())
    , mode(SearchMode::AllFolders)
{
    qRegisterMetaType<MysignalRetType>("MysignalRetType");
}

// Deleting a running thread object would abort the program; a worker that
// goes early is stopped and waited for instead.
WorkerFind::~WorkerFind()
{
    setStopFlag();
    wait();
}

void WorkerFind::setDirPaths(const QStringList &paths)
{
    dirPaths = paths;
}

void WorkerFind::setMode(const QString &newMode)
{
    SearchMode named;
    if (searchModeFromName(newMode, &named))
        mode = named;
    else
        mode.reset();
}

void WorkerFind::setSettings(const SearchSettings &newSettings)
{
    settings = newSettings;
}

void WorkerFind::setStopFlag()
{
    stopFlag.store(true);
}

bool WorkerFind::stopRequested() const
{
    return stopFlag.load();
}

bool WorkerFind::ranOutOfMemory() const
{
    return outOfMemory.load();
}

QList<DupEntry> WorkerFind::resultsSnapshot() const
{
    std::lock_guard<std::mutex> lock(resultsMutex);
    return results;
}

QList<DupEntry> WorkerFind::entriesFrom(qsizetype first) const
{
    std::lock_guard<std::mutex> lock(resultsMutex);
    if (first >= results.size())
        return {};
    return results.mid(first);
}

SearchStage WorkerFind::stage() const
{
    return SearchStage(counters.stage.load(std::memory_order_relaxed));
}

SearchFigures WorkerFind::figures() const
{
    return counters.figures();
}

void WorkerFind::run()
{
    if (!mode) {
        endUnknownMode();
        return;
    }
    // Out of memory anywhere in the search, on this thread or its helpers:
    // the engine is let go of on the way here, which gives its memory back,
    // and the search ends as a stop with that reason.
    {
        const ResourceStopScope bound(ResourceStop{&stopFlag, &outOfMemory});
        try {
            search(*mode);
            return;
        } catch (const std::bad_alloc &) {
            stopForLackOfMemory();
        }
    }
    finish();
}

void WorkerFind::sendRet(const QString &type, const QString &msg)
{
    MysignalRetType ret;
    ret.type = type;
    ret.msg = msg;
    emit signalRet(ret);
}

void WorkerFind::finish()
{
    counters.stage.store(int(SearchStage::Finished), std::memory_order_relaxed);
    sendRet(QStringLiteral("progress"), QString());
    sendRet(QStringLiteral("End Signal"), QString());
}

// Nothing to search, but the window waits for the end notice of every run.
void WorkerFind::endUnknownMode()
{
    counters.stage.store(int(SearchStage::Finished), std::memory_order_relaxed);
    sendRet(QStringLiteral("End Signal"), QString());
}

// Each group is stored at once, with the notices of the grouping between.
void WorkerFind::search(SearchMode searchMode)
{
    sendRet(QStringLiteral("progress"), QString());
    {
        SearchEngine engine(settings, stopFlag, &counters);
        if (!stopRequested())
            engine.run(
                dirPaths, searchMode, [this] { sendRet(QStringLiteral("progress"), QString()); },
                [&](const std::vector<qint32> &group, const std::vector<qint32> &links) {
                    storeGroup(engine, group, links);
                });
    }
    finish();
}

void WorkerFind::storeGroup(const SearchEngine &engine, const std::vector<qint32> &group,
                            const std::vector<qint32> &links)
{
    const CollectedFiles &files = engine.files();
    QList<DupEntry> entries;
    entries.reserve(qsizetype(group.size()));
    for (size_t i = 0; i < group.size(); ++i) {
        const qint32 pos = group[i];
        DupEntry entry;
        entry.path = files.pathAt(pos);
        entry.mtime = files.fileAt(pos).mtime;
        entry.isFirst = i == 0;
        entry.size = files.fileAt(pos).size;
        entry.identity = files.fileAt(pos).identity();
        entry.links = links[i];
        entry.isSymbolicLink = files.fileAt(pos).symbolicLink;
        entries.append(std::move(entry));
    }
    // As the window counts it: a link, or a file with another name, frees
    // nothing when it goes.
    const qint64 duplicateBytes = groupFreeableBytes(entries);
    {
        std::lock_guard<std::mutex> lock(resultsMutex);
        results.append(std::move(entries));
    }
    counters.add(counters.groupsStored, 1);
    counters.add(counters.filesStored, qint64(group.size()));
    counters.add(counters.duplicateBytesStored, duplicateBytes);
}

void freeWorker(WorkerFind *worker)
{
    worker->wait(QDeadlineTimer(QDeadlineTimer::Forever));
    delete worker;
}

namespace {

// The searches let go of that may still run; each pointer turns null when
// its worker deletes itself.
QList<QPointer<WorkerFind>> &abandonedWorkers()
{
    static QList<QPointer<WorkerFind>> workers;
    return workers;
}

} // namespace

void abandonWorker(WorkerFind *worker)
{
    worker->setStopFlag();
    // Its parent would wait for it on the way out.
    worker->setParent(nullptr);
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    if (worker->isFinished())
        worker->deleteLater();
    QList<QPointer<WorkerFind>> &workers = abandonedWorkers();
    workers.removeAll(nullptr);
    workers.append(worker);
}

bool endAbandonedWorkers(QDeadlineTimer deadline)
{
    QList<QPointer<WorkerFind>> &workers = abandonedWorkers();
    bool allEnded = true;
    for (QPointer<WorkerFind> &worker : workers) {
        if (!worker)
            continue;
        if (!worker->wait(deadline)) {
            allEnded = false;
            continue;
        }
        delete worker.data();
    }
    workers.removeAll(nullptr);
    return allEnded;
}
