#include "workerfind.h"

#include "memberlooks.h"
#include "searchengine.h"
#include "stagetimer.h"

#include <QDeadlineTimer>
#include <QPointer>

#include <algorithm>

WorkerFind::WorkerFind(QObject *parent)
    : QThread(parent)
    , settings(loadSearchSettings())
    , mode(QStringLiteral("compAll"))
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

qint64 WorkerFind::filesCollected() const
{
    return counters.filesCollected.load(std::memory_order_relaxed);
}
qint64 WorkerFind::filesDigested() const
{
    return counters.filesDigested.load(std::memory_order_relaxed);
}
qint64 WorkerFind::filesUnreadable() const
{
    return counters.filesUnreadable.load(std::memory_order_relaxed);
}
qint64 WorkerFind::itemsJustCreated() const
{
    return counters.itemsJustCreated.load(std::memory_order_relaxed);
}

qint64 WorkerFind::bytesToDigest() const
{
    return counters.bytesToDigest.load(std::memory_order_relaxed);
}
qint64 WorkerFind::bytesDigested() const
{
    return counters.bytesDigested.load(std::memory_order_relaxed);
}
qint64 WorkerFind::groupsStored() const
{
    return counters.groupsStored.load(std::memory_order_relaxed);
}
qint64 WorkerFind::filesStored() const
{
    return counters.filesStored.load(std::memory_order_relaxed);
}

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
        const qsizetype firstCount =
            ready && !engine.files().folderEnds.empty() ? engine.files().folderEnds[0] : 0;
        ready = ready && firstCount > 0 && engine.buildClasses(firstCount);
        if (ready && !stopRequested())
            groupFirst(engine, firstCount);
    }
    finish();
}

namespace {

// The sets whose members were put in the list of one stretch of the pass,
// by the slot that ends them: each set once a stretch.
class SetsListed
{
public:
    explicit SetsListed(const KeyClasses &classes)
        : stretchOf(classes.members.size() + 1, -1)
    {
    }
    void nextStretch() { ++stretch; }
    bool firstTime(qint32 setEnd)
    {
        qint32 &at = stretchOf[size_t(setEnd)];
        const bool first = at != stretch;
        at = stretch;
        return first;
    }

private:
    std::vector<qint32> stretchOf;
    qint32 stretch = 0;
};

// The files the pass of groupAll asks about at the positions [begin, end):
// each set is looked at whole where its first file not yet stored comes.
void askedInAll(const KeyClasses &classes, const std::vector<bool> &stored, bool depthAll,
                qsizetype begin, qsizetype end, SetsListed *listed, std::vector<qint32> *asked)
{
    listed->nextStretch();
    for (qsizetype i = begin; i < end; ++i) {
        const qint32 slot = classes.slotOf[size_t(i)];
        if (slot < 0 || stored[size_t(i)])
            continue;
        const qint32 setEnd = classes.setEnd[size_t(slot)];
        if (depthAll) {
            if (listed->firstTime(setEnd))
                asked->insert(asked->end(), classes.members.begin() + slot,
                              classes.members.begin() + setEnd);
        } else {
            asked->push_back(qint32(i));
            if (slot + 1 < setEnd)
                asked->push_back(classes.members[size_t(slot + 1)]);
        }
    }
}

// The first of the files of the set at slot that are not in the first
// folder, or the set's end.
std::vector<qint32>::const_iterator firstOtherOf(const KeyClasses &classes, qint32 slot,
                                                 qsizetype firstCount)
{
    const auto setBegin = classes.members.begin() + slot + 1;
    const auto setEnd = classes.members.begin() + classes.setEnd[size_t(slot)];
    return std::lower_bound(setBegin, setEnd, qint32(firstCount));
}

// The files the pass of groupFirst asks about at the first folder's
// positions [begin, end).
void askedInFirst(const KeyClasses &classes, qsizetype firstCount, bool depthAll, qsizetype begin,
                  qsizetype end, SetsListed *listed, std::vector<qint32> *asked)
{
    listed->nextStretch();
    for (qsizetype a = begin; a < end; ++a) {
        const qint32 slot = classes.slotOf[size_t(a)];
        if (slot < 0)
            continue;
        const qint32 setEnd = classes.setEnd[size_t(slot)];
        const auto firstOther = firstOtherOf(classes, slot, firstCount);
        if (firstOther == classes.members.begin() + setEnd)
            continue;
        asked->push_back(qint32(a));
        if (!depthAll)
            asked->push_back(*firstOther);
        else if (listed->firstTime(setEnd))
            asked->insert(asked->end(), firstOther, classes.members.begin() + setEnd);
    }
}

} // namespace

// Walks the positions in collection order, as a comparison of every file
// with every later one would: the notices, the stop tests and the moment each
// group is stored come where they would come there. A set of equal keys is
// handled at the pass of its first file that is not yet stored and whose
// next equal file is not stored either. A file changed since its comparison
// counts as no member of its set. After each notice, the files the pass will
// ask about until the next one are looked at on all threads at once.
void WorkerFind::groupAll(const SearchEngine &engine)
{
    StageTimer timer(&counters, SearchStage::Grouping);
    const KeyClasses &classes = engine.classes();
    const qsizetype n = engine.files().count();
    const qsizetype step = n / 8;
    qsizetype counter = 0;
    stored.assign(size_t(n), false);
    MemberLooks looks(engine, &counters, stopFlag);
    SetsListed listed(classes);
    std::vector<qint32> asked;
    std::vector<qint32> group;
    for (qsizetype i = 0;; ++i) {
        const bool noticed = ++counter > step;
        if (noticed) {
            sendRet(QStringLiteral("progress"), QString());
            counter = 0;
        }
        if (i == n - 1 || stopRequested())
            break;
        if (noticed || i == 0) {
            askedInAll(classes, stored, settings.depthAll, i, std::min(n, i + step + 1 - counter),
                       &listed, &asked);
            looks.lookAhead(&asked);
        }
        const qint32 slot = classes.slotOf[size_t(i)];
        if (slot >= 0 && !stored[size_t(i)] && looks.unchanged(qint32(i))) {
            const qint32 end = classes.setEnd[size_t(slot)];
            qint32 nextSlot = slot + 1;
            while (nextSlot < end && !looks.unchanged(classes.members[size_t(nextSlot)]))
                ++nextSlot;
            if (nextSlot < end && !stored[size_t(classes.members[size_t(nextSlot)])]) {
                group.assign(1, qint32(i));
                if (settings.depthAll) {
                    // Each later match goes directly behind the head, so the
                    // members end up in reverse collection order.
                    for (qint32 s = end - 1; s >= nextSlot; --s) {
                        if (looks.unchanged(classes.members[size_t(s)]))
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
    MemberLooks looks(engine, &counters, stopFlag);
    SetsListed listed(classes);
    std::vector<qint32> asked;
    std::vector<qint32> group;
    for (qsizetype a = 0; a < firstCount; ++a) {
        if (stopRequested())
            break;
        const bool noticed = ++counter > step;
        if (noticed) {
            sendRet(QStringLiteral("progress"), QString());
            counter = 0;
        }
        if (total == firstCount)
            continue;
        if (stopRequested())
            break;
        if (noticed || a == 0) {
            askedInFirst(classes, firstCount, settings.depthAll, a,
                         std::min(firstCount, a + step + 1 - counter), &listed, &asked);
            looks.lookAhead(&asked);
        }
        const qint32 slot = classes.slotOf[size_t(a)];
        if (slot < 0)
            continue;
        const auto setEnd = classes.members.cbegin() + classes.setEnd[size_t(slot)];
        auto firstOther = firstOtherOf(classes, slot, firstCount);
        if (firstOther == setEnd || !looks.unchanged(qint32(a)))
            continue;
        while (firstOther != setEnd && !looks.unchanged(*firstOther))
            ++firstOther;
        if (firstOther == setEnd || stored[size_t(*firstOther)])
            continue;
        group.assign(1, qint32(a));
        if (settings.depthAll) {
            for (auto it = setEnd; it != firstOther;) {
                if (looks.unchanged(*--it))
                    group.push_back(*it);
            }
        } else {
            group.push_back(*firstOther);
        }
        storeGroup(engine, group);
    }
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
        entry.identity = files.fileAt(pos).identity();
        entries.append(std::move(entry));
        stored[size_t(pos)] = true;
        if (i > 0)
            duplicateBytes += files.fileAt(pos).size;
    }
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
