#include "workerfind.h"

#include "searchengine.h"
#include "stagetimer.h"

#include <QDeadlineTimer>

#include <algorithm>

WorkerFind::WorkerFind(QObject *parent)
    : QThread(parent), settings(loadSearchSettings()), mode(QStringLiteral("compAll"))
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
    mode = newMode;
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

QList<DupEntry> WorkerFind::resultsSnapshot() const
{
    std::lock_guard<std::mutex> lock(resultsMutex);
    return results;
}

SearchStage WorkerFind::stage() const
{
    return SearchStage(counters.stage.load(std::memory_order_relaxed));
}

qint64 WorkerFind::filesCollected() const { return counters.filesCollected.load(std::memory_order_relaxed); }
qint64 WorkerFind::filesDigested() const { return counters.filesDigested.load(std::memory_order_relaxed); }
qint64 WorkerFind::filesUnreadable() const { return counters.filesUnreadable.load(std::memory_order_relaxed); }
qint64 WorkerFind::bytesToDigest() const { return counters.bytesToDigest.load(std::memory_order_relaxed); }
qint64 WorkerFind::bytesDigested() const { return counters.bytesDigested.load(std::memory_order_relaxed); }
qint64 WorkerFind::groupsStored() const { return counters.groupsStored.load(std::memory_order_relaxed); }
qint64 WorkerFind::filesStored() const { return counters.filesStored.load(std::memory_order_relaxed); }

qint64 WorkerFind::duplicateBytesStored() const
{
    return counters.duplicateBytesStored.load(std::memory_order_relaxed);
}

qint64 WorkerFind::stageMsecs(SearchStage stage) const
{
    return counters.stageMsecs[size_t(stage)].load(std::memory_order_relaxed);
}

void WorkerFind::run()
{
    if (mode == QLatin1String("compAll"))
        runCompAll();
    else if (mode == QLatin1String("compFirst"))
        runCompFirst();
    else
        endUnknownMode();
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

void WorkerFind::runCompAll()
{
    sendRet(QStringLiteral("progress"), QString());
    {
        SearchEngine engine(settings, stopFlag, &counters);
        const bool ready = !stopRequested() && engine.collect(dirPaths) && engine.buildClasses(-1);
        if (ready && !stopRequested() && engine.files().count() > 0)
            groupAll(engine);
    }
    finish();
}

void WorkerFind::runCompFirst()
{
    sendRet(QStringLiteral("progress"), QString());
    {
        SearchEngine engine(settings, stopFlag, &counters);
        bool ready = !stopRequested() && engine.collect(dirPaths);
        const qsizetype firstCount = ready && !engine.files().folderEnds.empty() ? engine.files().folderEnds[0] : 0;
        ready = ready && firstCount > 0 && engine.buildClasses(firstCount);
        if (ready && !stopRequested())
            groupFirst(engine, firstCount);
    }
    finish();
}

// Walks the positions in collection order, as a comparison of every file
// with every later one would: the notices, the stop tests and the moment each
// group is stored come where they would come there. A set of equal keys is
// handled at the pass of its first file that is not yet stored and whose
// next equal file is not stored either. A file changed since its comparison
// counts as no member of its set.
void WorkerFind::groupAll(const SearchEngine &engine)
{
    StageTimer timer(&counters, SearchStage::Grouping);
    const KeyClasses &classes = engine.classes();
    const qsizetype n = engine.files().count();
    const qsizetype step = n / 8;
    qsizetype counter = 0;
    stored.assign(size_t(n), false);
    looked.assign(size_t(n), Look::NotYet);
    std::vector<qint32> group;
    for (qsizetype i = 0;; ++i) {
        if (++counter > step) {
            sendRet(QStringLiteral("progress"), QString());
            counter = 0;
        }
        if (i == n - 1 || stopRequested())
            break;
        const qint32 slot = classes.slotOf[size_t(i)];
        if (slot >= 0 && !stored[size_t(i)] && unchanged(engine, qint32(i))) {
            const qint32 end = classes.setEnd[size_t(slot)];
            qint32 nextSlot = slot + 1;
            while (nextSlot < end && !unchanged(engine, classes.members[size_t(nextSlot)]))
                ++nextSlot;
            if (nextSlot < end && !stored[size_t(classes.members[size_t(nextSlot)])]) {
                group.assign(1, qint32(i));
                if (settings.depthAll) {
                    // Each later match goes directly behind the head, so the
                    // members end up in reverse collection order.
                    for (qint32 s = end - 1; s >= nextSlot; --s) {
                        if (unchanged(engine, classes.members[size_t(s)]))
                            group.push_back(classes.members[size_t(s)]);
                    }
                } else {
                    group.push_back(classes.members[size_t(nextSlot)]);
                }
                storeGroup(engine, group);
            }
        }
        if (stopRequested())
            break;
    }
}

// The first folder's files against those of the other folders only.
void WorkerFind::groupFirst(const SearchEngine &engine, qsizetype firstCount)
{
    StageTimer timer(&counters, SearchStage::Grouping);
    const KeyClasses &classes = engine.classes();
    const qsizetype total = engine.files().count();
    const qsizetype step = firstCount / 8;
    qsizetype counter = 0;
    stored.assign(size_t(total), false);
    looked.assign(size_t(total), Look::NotYet);
    std::vector<qint32> group;
    for (qsizetype a = 0; a < firstCount; ++a) {
        if (stopRequested())
            break;
        if (++counter > step) {
            sendRet(QStringLiteral("progress"), QString());
            counter = 0;
        }
        if (total == firstCount)
            continue;
        if (stopRequested())
            break;
        const qint32 slot = classes.slotOf[size_t(a)];
        if (slot < 0)
            continue;
        const auto setBegin = classes.members.begin() + slot + 1;
        const auto setEnd = classes.members.begin() + classes.setEnd[size_t(slot)];
        auto firstOther = std::lower_bound(setBegin, setEnd, qint32(firstCount));
        if (firstOther == setEnd || !unchanged(engine, qint32(a)))
            continue;
        while (firstOther != setEnd && !unchanged(engine, *firstOther))
            ++firstOther;
        if (firstOther == setEnd || stored[size_t(*firstOther)])
            continue;
        group.assign(1, qint32(a));
        if (settings.depthAll) {
            for (auto it = setEnd; it != firstOther;) {
                if (unchanged(engine, *--it))
                    group.push_back(*it);
            }
        } else {
            group.push_back(*firstOther);
        }
        storeGroup(engine, group);
    }
}

// Looked at once per file, just before its group is stored.
bool WorkerFind::unchanged(const SearchEngine &engine, qint32 pos)
{
    Look &look = looked[size_t(pos)];
    if (look == Look::NotYet) {
        look = engine.unchangedSinceCompared(pos) ? Look::Unchanged : Look::Changed;
        if (look == Look::Changed)
            counters.add(counters.filesUnreadable, 1);
    }
    return look == Look::Unchanged;
}

void WorkerFind::storeGroup(const SearchEngine &engine, const std::vector<qint32> &group)
{
    const CollectedFiles &files = engine.files();
    QList<DupEntry> entries;
    entries.reserve(qsizetype(group.size()));
    qint64 duplicateBytes = 0;
    for (size_t i = 0; i < group.size(); ++i) {
        const qint32 pos = group[i];
        DupEntry entry;
        entry.path = files.pathAt(pos);
        entry.mtime = files.fileAt(pos).mtime;
        entry.isFirst = i == 0;
        entry.size = files.fileAt(pos).size;
        entries.append(entry);
        stored[size_t(pos)] = true;
        if (i > 0)
            duplicateBytes += files.fileAt(pos).size;
    }
    {
        std::lock_guard<std::mutex> lock(resultsMutex);
        results.append(entries);
    }
    counters.add(counters.groupsStored, 1);
    counters.add(counters.filesStored, qint64(group.size()));
    counters.add(counters.duplicateBytesStored, duplicateBytes);
}

QList<DupBatchEntry> takeNewEntries(WorkerFind *worker, int limit)
{
    QList<DupBatchEntry> batch;
    std::lock_guard<std::mutex> lock(worker->resultsMutex);
    const qsizetype n = worker->results.size();
    const qsizetype bound = qsizetype(limit) + limit / 20;
    for (qsizetype pos = 0; pos < n; ++pos) {
        if (pos > bound) {
            worker->setStopFlag();
            break;
        }
        DupEntry &entry = worker->results[pos];
        if (entry.delivered == 0) {
            DupBatchEntry element;
            element.row = qint32(pos);
            element.entry = entry;
            batch.append(element);
            entry.delivered = 1;
        }
    }
    return batch;
}

void freeWorker(WorkerFind *worker)
{
    worker->wait(QDeadlineTimer(QDeadlineTimer::Forever));
    delete worker;
}
