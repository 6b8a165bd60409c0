/*
 * Builds WorkerFind searches over small generated folder trees and checks how their results reach
 * another thread. There are three ways: polling entriesFrom() while the search runs, taking
 * resultsSnapshot(), and listening to signalRet. initTestCase() writes the trees once and the
 * tests after it only search them. A worker gets its settings, folders and mode before start(),
 * and its final results are compared only after the thread has ended.
 */
#include "searchclock.h"
#include "searchfixtures.h"
#include "testsandbox.h"
#include "workerfind.h"

#include <QPointer>
#include <QtTest>

#include <memory>

namespace {

// count entries in groups of two (and one of three when count is odd).
void writeGroups(const QString &folder, int count)
{
    // file runs on across the groups, so no name is used twice. group supplies the content, so the
    // files of one group are equal byte for byte and differ from those of the other groups.
    int file = 0;
    int group = 0;
    while (count > 0) {
        // An odd count reaches 3 after its pairs, and the last group takes all three. 1051 gives
        // 524 pairs and one group of three; 1052 gives 526 pairs.
        const int size = (count == 3) ? 3 : 2;
        for (int i = 0; i < size; ++i)
            QVERIFY(writeFile(QString("%1/f%2").arg(folder).arg(file++, 5, 10, QChar('0')),
                              QString("group %1").arg(group).toUtf8()));
        count -= size;
        ++group;
    }
}

// Blocks until the search thread has ended, so the results no longer change when the caller reads
// them. The caller owns the worker and has to pass it to freeWorker().
WorkerFind *finishedSearch(const QStringList &folders)
{
    auto *worker = new WorkerFind;
    worker->setSettings(plainSettings());
    worker->setDirPaths(folders);
    worker->start();
    worker->wait();
    return worker;
}

} // namespace

class TestWorkerHandoff : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void takeFrom_data();
    void takeFrom();
    void takesDuringSearchSeeWholeGroups();
    void queuedNoticesAndRelease();
    void constructionDefaults();
    void modes_data();
    void modes();

private:
    // Kept for the whole run, since root is a folder made through it.
    std::unique_ptr<TestSandbox> sandbox;
    QString root;
};

void TestWorkerHandoff::initTestCase()
{
    sandbox = std::make_unique<TestSandbox>();
    root = sandbox->makeFolder("handoff");
    writeGroups(root + "/take1051", 1051);
    writeGroups(root + "/take1052", 1052);
    writeGroups(root + "/take30", 30);
    // A copy of take30's first group, f00000 and f00001.
    QVERIFY(writeFile(root + "/other/copy", "group 0"));
    SearchClock::setOffsetMsecs(10000);
}

// expectedCount is the number of entries less first, and never below 0: 30 - 12 = 18, 30 - 29 = 1,
// and 0 for both 30 and 40.
void TestWorkerHandoff::takeFrom_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("expectedCount");
    QTest::newRow("1052 entries from the start") << "take1052" << 0 << 1052;
    QTest::newRow("30 entries from the middle") << "take30" << 12 << 18;
    QTest::newRow("30 entries from the last") << "take30" << 29 << 1;
    QTest::newRow("30 entries from the end") << "take30" << 30 << 0;
    QTest::newRow("30 entries from past the end") << "take30" << 40 << 0;
}

// The entries from a position on, as they are stored; taking them changes
// nothing, however many there are.
void TestWorkerHandoff::takeFrom()
{
    QFETCH(QString, folder);
    QFETCH(int, first);
    QFETCH(int, expectedCount);

    WorkerFind *worker = finishedSearch({root + "/" + folder});
    const QList<DupEntry> before = worker->resultsSnapshot();

    const QList<DupEntry> taken = worker->entriesFrom(first);
    QCOMPARE(taken.size(), expectedCount);
    for (int i = 0; i < taken.size(); ++i) {
        QCOMPARE(taken[i].path, before[first + i].path);
        QCOMPARE(taken[i].isFirst, before[first + i].isFirst);
    }
    QVERIFY(!worker->stopRequested());
    QCOMPARE(worker->entriesFrom(first).size(), expectedCount);
    freeWorker(worker);
}

// Polls the running worker from this thread, asking each time for what lies past the entries
// already held, so taken grows into a copy of the results. batchEnds notes the size after each
// poll; a poll that brought nothing just repeats the last end.
void TestWorkerHandoff::takesDuringSearchSeeWholeGroups()
{
    auto *worker = new WorkerFind;
    worker->setSettings(plainSettings());
    worker->setDirPaths({root + "/take1052", root + "/take1051"});
    QList<DupEntry> taken;
    QList<int> batchEnds;
    worker->start();
    while (!worker->isFinished()) {
        taken.append(worker->entriesFrom(taken.size()));
        batchEnds.append(taken.size());
    }
    // Entries may be stored between the last poll and the moment isFinished() turns true, so one
    // more take fetches the rest.
    taken.append(worker->entriesFrom(taken.size()));
    const QList<DupEntry> results = worker->resultsSnapshot();
    QCOMPARE(taken.size(), results.size());
    for (int i = 0; i < taken.size(); ++i)
        QCOMPARE(taken[i].path, results[i].path);
    // Each batch ends where a group ends: none was seen half stored.
    for (int end : batchEnds) {
        // An end equal to results.size() has no entry after it to look at, and 0 means that
        // nothing had been taken yet.
        if (end > 0 && end < results.size())
            QVERIFY2(results[end].isFirst,
                     qPrintable(QString("batch ended inside a group at %1").arg(end)));
    }
    freeWorker(worker);
}

void TestWorkerHandoff::queuedNoticesAndRelease()
{
    // The QPointer turns null when the worker is destroyed, which is how the wait below sees that
    // freeWorker() has done its work.
    QPointer<WorkerFind> worker = new WorkerFind(this);
    worker->setSettings(plainSettings());
    worker->setDirPaths({root + "/take30"});
    QStringList received;
    QList<Qt::HANDLE> threads;
    // The connection has the default type and this as its context, so a notice emitted on the
    // search thread is queued and delivered on the thread of this object.
    connect(worker.data(), &WorkerFind::signalRet, this, [&](MysignalRetType ret) {
        received.append(ret.type);
        threads.append(QThread::currentThreadId());
        QVERIFY(ret.msg.isEmpty());
        if (ret.type == "End Signal")
            freeWorker(worker.data());
    });
    worker->start(QThread::InheritPriority);
    // This wait keeps the event loop running. A plain worker->wait() would block this thread, and
    // the queued notices would not arrive.
    QTRY_VERIFY_WITH_TIMEOUT(worker.isNull(), 30000);
    QCOMPARE(received.last(), QString("End Signal"));
    // In whole numbers 30 / 8 + 1 is 4 and 30 / 4 is 7, so nine progress notices are expected.
    QCOMPARE(received.count("progress"), 2 + 30 / (30 / 8 + 1));
    for (Qt::HANDLE thread : threads)
        QCOMPARE(thread, QThread::currentThreadId());
}

void TestWorkerHandoff::constructionDefaults()
{
    // The constructor reads set.conf from the working directory.
    SearchSettings saved = plainSettings();
    saved.depthAll = false;
    saved.depthFirst = true;
    QVERIFY(saveSearchSettings(saved));
    // No setSettings() call follows, so the choice of the first copy can only have come from the
    // saved file.
    auto *worker = new WorkerFind;
    worker->setDirPaths({root + "/take30"});
    QVERIFY(!worker->stopRequested());
    worker->start();
    worker->wait();
    // One copy per group: the groups of three lose their third file.
    QCOMPARE(worker->resultsSnapshot().size(), 30);
    // take30 holds fifteen pairs, so each even index starts a group and each odd one is its copy.
    const QList<DupEntry> results = worker->resultsSnapshot();
    for (int i = 0; i < results.size(); ++i)
        QCOMPARE(results[i].isFirst, i % 2 == 0);
    freeWorker(worker);
    // A worker built later in this folder would otherwise start from these settings.
    QFile::remove(searchSettingsFileName());
}

void TestWorkerHandoff::modes_data()
{
    QTest::addColumn<QStringList>("modes"); // given to setMode in turn
    // -1 marks a mode for which no search may run.
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("groups");

    // All together: fifteen groups, the first of three.
    QTest::newRow("all folders") << QStringList{"compAll"} << 31 << 15;
    QTest::newRow("none given is all folders") << QStringList{} << 31 << 15;
    // The first folder against the other: its first file and the copy.
    QTest::newRow("first folder") << QStringList{"compFirst"} << 2 << 1;
    QTest::newRow("a mode replaces the one before")
        << QStringList{"compFirst", "compAll"} << 31 << 15;
    QTest::newRow("a mode replaces an unknown one") << QStringList{"x", "compFirst"} << 2 << 1;
    // Anything else is no search: the end notice alone.
    QTest::newRow("the case differs") << QStringList{"compall"} << -1 << 0;
    QTest::newRow("empty") << QStringList{""} << -1 << 0;
    QTest::newRow("a space after") << QStringList{"compFirst "} << -1 << 0;
    QTest::newRow("an unknown one replaces a mode") << QStringList{"compAll", "all"} << -1 << 0;
}

void TestWorkerHandoff::modes()
{
    QFETCH(QStringList, modes);
    QFETCH(int, entries);
    QFETCH(int, groups);

    WorkerFind worker;
    worker.setSettings(plainSettings());
    worker.setDirPaths({root + "/take30", root + "/other"});
    for (const QString &mode : modes)
        worker.setMode(mode);
    QStringList received;
    // A direct connection runs the lambda on the emitting thread. This thread sits in wait() and
    // could not take queued notices. received is read only after wait() returns, so it needs no
    // lock.
    connect(
        &worker, &WorkerFind::signalRet, this, [&](MysignalRetType ret) { received << ret.type; },
        Qt::DirectConnection);
    worker.start();
    worker.wait();

    QCOMPARE(worker.stage(), SearchStage::Finished);
    const QList<DupEntry> results = worker.resultsSnapshot();
    QCOMPARE(worker.figures().groupsStored, qint64(groups));
    if (entries < 0) {
        QCOMPARE(received, QStringList{"End Signal"});
        QVERIFY(results.isEmpty());
        QCOMPARE(worker.figures().filesCollected, qint64(0));
        return;
    }
    QCOMPARE(results.size(), entries);
    QCOMPARE(received.first(), QString("progress"));
    QCOMPARE(received.last(), QString("End Signal"));
    QCOMPARE(received.count("End Signal"), 1);
}

QTEST_GUILESS_MAIN(TestWorkerHandoff)
#include "tst_workerhandoff.moc"
