// The figures a search publishes for the progress text: files collected,
// bytes to read and read, the stage, and what it stored, checked against a
// fixture whose figures are known and against what results holds.
#include "filesystemfixtures.h"
#include "freedspace.h"
#include "noticelog.h"
#include "searchclock.h"
#include "searchcounters.h"
#include "searchfixtures.h"
#include "smallrunsplitter.h"
#include "testhooks.h"
#include "testsandbox.h"
#include "workerfind.h"

#include <QFileInfo>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using Figures = SearchFigures;

// What a watcher thread saw while the search ran.
struct Watch
{
    QList<SearchStage> stages; // each change once
    int samples = 0;
    QStringList faults;
};

// The stages in the order the engine enters them. It sorts its digests
// under Sorting once more, after Digesting.
const QList<SearchStage> digestStageOrder = {
    SearchStage::NotStarted, SearchStage::Walking, SearchStage::Sorting,  SearchStage::Sampling,
    SearchStage::Digesting,  SearchStage::Sorting, SearchStage::Grouping, SearchStage::Finished};
const QList<SearchStage> nameStageOrder = {SearchStage::NotStarted, SearchStage::Walking,
                                           SearchStage::Sorting, SearchStage::Grouping,
                                           SearchStage::Finished};

bool isSubsequence(const QList<SearchStage> &seen, const QList<SearchStage> &order)
{
    qsizetype at = 0;
    for (SearchStage stage : seen) {
        while (at < order.size() && order[at] != stage)
            ++at;
        if (at == order.size())
            return false;
        ++at;
    }
    return true;
}

QString stageName(SearchStage stage)
{
    return QString::number(int(stage));
}

struct CountedRun
{
    QList<DupEntry> results;
    QList<Figures> atNotices; // at each notice, on the worker thread
    QStringList notices;
    Figures end;
    Watch watch;
};

// Runs one search while a second thread reads its figures as the window's
// timer would; onWatch runs on that thread with every reading.
CountedRun countedSearch(const QStringList &folders, const QString &mode,
                         const SearchSettings &settings,
                         const std::function<void(WorkerFind *, int)> &onNotice = {},
                         const std::function<void(WorkerFind *, const Figures &)> &onWatch = {})
{
    CountedRun run;
    WorkerFind worker;
    worker.setDirPaths(folders);
    worker.setMode(mode);
    worker.setSettings(settings);
    // The worker waits in its notice while this runs, so the figures are
    // those of the moment it was sent.
    const NoticeLog log(&worker, [&](WorkerFind *w, int index, const QString &) {
        run.atNotices.append(w->figures());
        if (onNotice)
            onNotice(w, index);
    });

    std::atomic<bool> ended{false};
    std::thread watcher([&] {
        Figures last;
        run.watch.stages.append(last.stage);
        for (bool final = false; !final;) {
            final = ended.load();
            const Figures now = worker.figures();
            ++run.watch.samples;
            if (now.stage != run.watch.stages.last())
                run.watch.stages.append(now.stage);
            if (now.bytesDigested > now.bytesToDigest)
                run.watch.faults
                    << QString("read %1 of %2 bytes").arg(now.bytesDigested).arg(now.bytesToDigest);
            // The total may shrink by what need not be read after all.
            if (now.bytesDigested < last.bytesDigested || now.filesDigested < last.filesDigested
                || now.groupsStored < last.groupsStored || now.filesStored < last.filesStored
                || now.duplicateBytesStored < last.duplicateBytesStored)
                run.watch.faults << "a figure went back";
            if (now.filesCollected < 0 || now.bytesDigested < 0 || now.duplicateBytesStored < 0)
                run.watch.faults << "a figure below zero";
            if (onWatch)
                onWatch(&worker, now);
            last = now;
            std::this_thread::yield();
        }
    });
    worker.start();
    worker.wait();
    ended = true;
    watcher.join();
    run.notices = log.notices();
    run.end = worker.figures();
    run.results = worker.resultsSnapshot();
    return run;
}

// Group heads, entries and the size of the entries that are not heads.
// The space to free as the window counts it from the stored entries.
Figures storedIn(const QList<DupEntry> &results)
{
    Figures f;
    QList<DupEntry> group;
    for (const DupEntry &entry : results) {
        ++f.filesStored;
        if (entry.isFirst) {
            ++f.groupsStored;
            f.duplicateBytesStored += groupFreeableBytes(group);
            group.clear();
        }
        group.append(entry);
    }
    f.duplicateBytesStored += groupFreeableBytes(group);
    return f;
}

QByteArray pattern(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i % 251);
    return bytes;
}

QByteArray changedAt(QByteArray bytes, int at)
{
    bytes[at] = char(bytes[at] ^ 0x5a);
    return bytes;
}

} // namespace

class TestSearchCounters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void completedSearch_data();
    void completedSearch();
    void stoppedSearch_data();
    void stoppedSearch();
    void stoppedWhileReading();
    void filesLeftOutCounted_data();
    void filesLeftOutCounted();
    void foldersNotListedCounted_data();
    void foldersNotListedCounted();

private:
    void checkStoredFigures(const CountedRun &run);

    std::unique_ptr<TestSandbox> sandbox;
    QString first;
    QString second;
    QString bigFolder;
    qint64 bigBytes = 0;
};

// Sizes and contents, in collection order:
//   first/  big1.bin  20000 X      big2.bin 20000 X      lonely.dat   77
//           other.txt  100 "q…"    same1.txt  100 "p…"   same2.txt 100 "p…"
//           zlink.txt: a hard link to same1.txt, a second path of it
//   second/ big1.bin  20000 X but its first byte         lonely.dat  55   same1.txt 100 "p…"
// Files of 32 KB or less are not sampled: each that shares its size is read
// once, at most whole.
void TestSearchCounters::initTestCase()
{
    sandbox = std::make_unique<TestSandbox>();
    first = sandbox->makeFolder("first");
    second = sandbox->makeFolder("second");
    const QByteArray x = pattern(20000);
    QVERIFY(writeFile(first + "/big1.bin", x));
    QVERIFY(writeFile(first + "/big2.bin", x));
    QVERIFY(writeFile(first + "/lonely.dat", QByteArray(77, 'l')));
    QVERIFY(writeFile(first + "/other.txt", QByteArray(100, 'q')));
    QVERIFY(writeFile(first + "/same1.txt", QByteArray(100, 'p')));
    QVERIFY(writeFile(first + "/same2.txt", QByteArray(100, 'p')));
    QVERIFY(makeHardLink(first + "/same1.txt", first + "/zlink.txt"));
    QVERIFY(writeFile(second + "/big1.bin", changedAt(x, 0)));
    QVERIFY(writeFile(second + "/lonely.dat", QByteArray(55, 'm')));
    QVERIFY(writeFile(second + "/same1.txt", QByteArray(100, 'p')));

    // Long enough to read that a stop lands among its pieces.
    bigFolder = sandbox->makeFolder("big");
    const QByteArray big = pattern(24 * 1024 * 1024);
    QVERIFY(writeFile(bigFolder + "/a.bin", big));
    QVERIFY(writeFile(bigFolder + "/b.bin", big));
    QVERIFY(writeFile(bigFolder + "/c.bin", big));
    bigBytes = 3 * qint64(big.size());

    // Aged instead of waited for: the search leaves out younger files.
    SearchClock::setOffsetMsecs(60 * 1000);
}

void TestSearchCounters::cleanupTestCase()
{
    SearchClock::setOffsetMsecs(0);
    // The toolkit cannot name this file to remove it with the sandbox.
    removeUndecodableFile(sandbox->root() + "/leftout", "bad");
#ifdef Q_OS_UNIX
    const QByteArray badFolder = QFile::encodeName(sandbox->root()) + "/leftout/bad-folder\xff";
    ::unlink((badFolder + "/ok3").constData());
    ::rmdir(badFolder.constData());
#endif
    sandbox.reset();
}

void TestSearchCounters::checkStoredFigures(const CountedRun &run)
{
    const Figures stored = storedIn(run.results);
    QCOMPARE(run.end.groupsStored, stored.groupsStored);
    QCOMPARE(run.end.filesStored, stored.filesStored);
    QCOMPARE(run.end.duplicateBytesStored, stored.duplicateBytesStored);
}

void TestSearchCounters::completedSearch_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("byDigest");
    QTest::addColumn<bool>("allCopies");
    QTest::addColumn<qint64>("filesDigested");
    QTest::addColumn<qint64>("bytesToDigest");
    QTest::addColumn<qint64>("groups");
    QTest::addColumn<qint64>("files");
    QTest::addColumn<qint64>("duplicateBytes");

    // Sizes shared by two files or more: 100 (four files) and 20000 (three).
    // Runs this small are compared whole, side by side, each file read once
    // and no further than where it is unlike every other: second/big1.bin
    // differs in its first byte, so only its first block is read.
    const qint64 block = SmallRunSplitter::firstBlock;
    const qint64 allRead = 4 * 100 + 2 * 20000 + block;
    QTest::newRow("compAll by digest, all copies")
        << "compAll" << true << true << qint64(7) << allRead << qint64(2) << qint64(5)
        << qint64(20000 + 100 + 100);
    QTest::newRow("compAll by digest, first copy")
        << "compAll" << true << false << qint64(7) << allRead << qint64(2) << qint64(4)
        << qint64(20000 + 100);
    // Both sizes recur across the folders, so the same seven files are read;
    // once second/big1.bin is told apart, the two left are both in the first
    // folder and can hold no pair: they too are read no further.
    QTest::newRow("compFirst by digest")
        << "compFirst" << true << true << qint64(7) << 4 * 100 + 3 * block << qint64(1) << qint64(2)
        << qint64(100);
    // Names big1.bin, lonely.dat and same1.txt recur; nothing is read. A
    // group keeps its first copy, or first/same1.txt, which keeps its other
    // name zlink.txt and so frees nothing.
    QTest::newRow("compAll by name") << "compAll" << false << true << qint64(0) << qint64(0)
                                     << qint64(3) << qint64(6) << qint64(20000 + 55 + 100);
    QTest::newRow("compFirst by name") << "compFirst" << false << true << qint64(0) << qint64(0)
                                       << qint64(3) << qint64(6) << qint64(20000 + 55 + 100);
}

void TestSearchCounters::completedSearch()
{
    QFETCH(QString, mode);
    QFETCH(bool, byDigest);
    QFETCH(bool, allCopies);
    QFETCH(qint64, filesDigested);
    QFETCH(qint64, bytesToDigest);
    QFETCH(qint64, groups);
    QFETCH(qint64, files);
    QFETCH(qint64, duplicateBytes);

    const SearchSettings settings = settingsFor(byDigest, allCopies);
    const QStringList folders{first, second};
    const CountedRun run = countedSearch(folders, mode, settings);

    // The end: every figure exact, the read bytes all there were to read.
    QCOMPARE(run.end.stage, SearchStage::Finished);
    QCOMPARE(run.end.filesCollected, qint64(engineCollect(folders, settings).size()));
    QCOMPARE(run.end.filesCollected, qint64(9)); // the hard link's second path left out
    QCOMPARE(run.end.filesDigested, filesDigested);
    QCOMPARE(run.end.bytesToDigest, bytesToDigest);
    QCOMPARE(run.end.bytesDigested, bytesToDigest);
    QCOMPARE(run.end.groupsStored, groups);
    QCOMPARE(run.end.filesStored, files);
    QCOMPARE(run.end.duplicateBytesStored, duplicateBytes);
    checkStoredFigures(run);

    // At the notices: nothing before the walk; the walk and the digests
    // done once grouping sends its first; the end figures at the last.
    QVERIFY(run.notices.size() >= 3);
    QCOMPARE(run.notices.last(), QStringLiteral("End Signal"));
    const Figures &start = run.atNotices.first();
    QCOMPARE(start.stage, SearchStage::NotStarted);
    QCOMPARE(start.filesCollected + start.bytesToDigest + start.bytesDigested + start.filesStored,
             qint64(0));
    int groupingNotices = 0;
    for (qsizetype i = 1; i < run.atNotices.size(); ++i) {
        const Figures &at = run.atNotices[i];
        const Figures &before = run.atNotices[i - 1];
        QVERIFY(at.groupsStored >= before.groupsStored && at.filesStored >= before.filesStored
                && at.duplicateBytesStored >= before.duplicateBytesStored);
        if (at.stage == SearchStage::Grouping) {
            ++groupingNotices;
            QCOMPARE(at.filesCollected, run.end.filesCollected);
            QCOMPARE(at.bytesDigested, bytesToDigest);
            QCOMPARE(at.bytesToDigest, bytesToDigest);
        } else {
            QVERIFY(i >= run.atNotices.size() - 2);
            QCOMPARE(at.stage, SearchStage::Finished);
            QCOMPARE(at.filesStored, files);
            QCOMPARE(at.duplicateBytesStored, duplicateBytes);
        }
    }
    QVERIFY(groupingNotices > 0);

    // Read from another thread the whole time: never more read than there
    // is to read, nothing going back, the stages in the engine's order.
    QVERIFY2(run.watch.faults.isEmpty(), qPrintable(run.watch.faults.join("; ")));
    QStringList seen;
    for (SearchStage stage : run.watch.stages)
        seen << stageName(stage);
    QVERIFY2(isSubsequence(run.watch.stages, byDigest ? digestStageOrder : nameStageOrder),
             qPrintable(seen.join(" ")));
    QCOMPARE(run.watch.stages.last(), SearchStage::Finished);
    if (!byDigest)
        QCOMPARE(run.end.bytesDigested, qint64(0));
}

void TestSearchCounters::stoppedSearch_data()
{
    QTest::addColumn<int>("stopAtNotice");
    QTest::addColumn<qint64>("groups");
    QTest::addColumn<qint64>("files");
    QTest::addColumn<qint64>("duplicateBytes");
    QTest::addColumn<bool>("walked");
    QTest::newRow("before the walk") << 0 << qint64(0) << qint64(0) << qint64(0) << false;
    // The first group (first/big1.bin and big2.bin) is stored before the
    // first notice of the grouping.
    QTest::newRow("at the first grouping notice")
        << 1 << qint64(1) << qint64(2) << qint64(20000) << true;
}

void TestSearchCounters::stoppedSearch()
{
    QFETCH(int, stopAtNotice);
    QFETCH(qint64, groups);
    QFETCH(qint64, files);
    QFETCH(qint64, duplicateBytes);
    QFETCH(bool, walked);

    const CountedRun run = countedSearch({first, second}, "compAll", settingsFor(true, true),
                                         [stopAtNotice](WorkerFind *worker, int index) {
                                             if (index == stopAtNotice)
                                                 worker->setStopFlag();
                                         });

    QCOMPARE(run.notices.last(), QStringLiteral("End Signal"));
    QCOMPARE(run.end.stage, SearchStage::Finished);
    QCOMPARE(run.end.groupsStored, groups);
    QCOMPARE(run.end.filesStored, files);
    QCOMPARE(run.end.duplicateBytesStored, duplicateBytes);
    checkStoredFigures(run);
    QCOMPARE(run.end.filesCollected, walked ? qint64(9) : qint64(0));
    QCOMPARE(run.end.bytesDigested,
             walked ? 4 * 100 + 2 * 20000 + SmallRunSplitter::firstBlock : qint64(0));
    QCOMPARE(run.end.bytesToDigest, run.end.bytesDigested);
    QVERIFY2(run.watch.faults.isEmpty(), qPrintable(run.watch.faults.join("; ")));
}

// Stopped while the big files are read: whatever the moment, the figures
// hold together and stay within what the tree holds.
void TestSearchCounters::stoppedWhileReading()
{
    std::atomic<bool> stoppedReading{false};
    const CountedRun run =
        countedSearch({bigFolder}, "compAll", settingsFor(true, true), {},
                      [&stoppedReading](WorkerFind *worker, const Figures &now) {
                          if (now.stage == SearchStage::Digesting && now.bytesDigested > 0
                              && !stoppedReading.exchange(true))
                              worker->setStopFlag();
                      });

    QCOMPARE(run.notices.last(), QStringLiteral("End Signal"));
    QCOMPARE(run.end.stage, SearchStage::Finished);
    QCOMPARE(run.end.filesCollected, qint64(3));
    // Samples of 8 KB each, then at most the three files whole.
    QVERIFY(run.end.bytesToDigest <= 3 * 8192 + bigBytes);
    QVERIFY(run.end.bytesDigested >= 3 * 8192);
    QVERIFY(run.end.bytesDigested <= run.end.bytesToDigest);
    QVERIFY(run.end.filesDigested >= 0 && run.end.filesDigested <= 3);
    checkStoredFigures(run);
    if (run.results.isEmpty())
        QCOMPARE(run.end.filesStored + run.end.groupsStored + run.end.duplicateBytesStored,
                 qint64(0));
    QVERIFY2(run.watch.faults.isEmpty(), qPrintable(run.watch.faults.join("; ")));
    QVERIFY(isSubsequence(run.watch.stages, digestStageOrder));
}

void TestSearchCounters::filesLeftOutCounted_data()
{
    QTest::addColumn<bool>("byDigest");
    QTest::newRow("by digest") << true;
    QTest::newRow("by name") << false;
}

// Files the filters keep but the search cannot use are counted: one that
// cannot be read as unreadable, and those whose names cannot be decoded (a
// file, and where the system allows, a folder) apart, since nothing kept
// them from being read. Files the filters leave out are not counted.
void TestSearchCounters::filesLeftOutCounted()
{
    QFETCH(bool, byDigest);
    const QString folder = sandbox->root() + "/leftout";
    qint64 undecodable = 0;
    if (!QFileInfo::exists(folder)) {
        QVERIFY(writeFile(folder + "/ok1", "ok"));
        QVERIFY(writeFile(folder + "/ok2", "ok"));
        QVERIFY(writeFile(folder + "/locked", "ok"));
        QVERIFY(writeFile(folder + "/.hidden-locked", "ok"));
        if (undecodableNamesPossible())
            QVERIFY(makeUndecodableFile(folder, "bad"));
#ifdef Q_OS_UNIX
        const QByteArray badFolder = QFile::encodeName(folder) + "/bad-folder\xff";
        QVERIFY(::mkdir(badFolder.constData(), 0755) == 0);
        // By its bytes: the toolkit would name another folder.
        const int fd = ::open((badFolder + "/ok3").constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        QVERIFY(::write(fd, "ok", 2) == 2);
        ::close(fd);
#endif
        QVERIFY(lockAgainstReading(folder + "/locked"));
        QVERIFY(lockAgainstReading(folder + "/.hidden-locked"));
        openUpForOthers(sandbox->root(), folder);
    }
    if (undecodableNamesPossible())
        ++undecodable;
#ifdef Q_OS_UNIX
    ++undecodable;
#endif
    SearchSettings settings; // hidden files left out by the filters
    settings.contrastMd5 = byDigest;
    settings.contrastName = !byDigest;
    WorkerFind worker;
    worker.setSettings(settings);
    worker.setDirPaths({folder});
    {
        // As root, permission bits hold only for another user.
        UnprivilegedScope unprivileged;
        worker.start();
        worker.wait();
    }
    QCOMPARE(worker.figures().filesCollected, qint64(2));
    QCOMPARE(worker.figures().filesUnreadable, qint64(1));
    QCOMPARE(worker.figures().namesUndecodable, undecodable);
    QCOMPARE(worker.figures().foldersUnreadable, qint64(0));
    QCOMPARE(worker.figures().groupsStored, byDigest ? qint64(1) : qint64(0));
}

namespace {

// Stands in for a folder whose listing fails with an I/O error.
bool failSubListing(const QByteArray &utf8Path)
{
    return !utf8Path.endsWith("/refused/sub");
}

} // namespace

void TestSearchCounters::foldersNotListedCounted_data()
{
    QTest::addColumn<QString>("refusal"); // how sub/ is kept from being listed
    QTest::addColumn<int>("copiesFound");
    QTest::addColumn<int>("foldersUnreadable");
    QTest::newRow("listed") << "" << 4 << 0;
    QTest::newRow("no access") << "mode 000" << 2 << 1;
    QTest::newRow("I/O error") << "failing listing" << 2 << 1;
}

// A folder the system will not list hides every file below it: the search
// says how many such folders there were, or it would look complete. Those
// inside it were never seen, so they are not counted.
void TestSearchCounters::foldersNotListedCounted()
{
    QFETCH(QString, refusal);
    QFETCH(int, copiesFound);
    QFETCH(int, foldersUnreadable);
#ifdef Q_OS_WIN
    if (refusal == "mode 000")
        QSKIP("a Windows folder is kept from being listed by access rights alone, which wine does "
              "not enforce");
#endif
    const QString folder = sandbox->root() + "/refused";
    if (!QFileInfo::exists(folder)) {
        QVERIFY(writeFile(folder + "/p1", "copy"));
        QVERIFY(writeFile(folder + "/p2", "copy"));
        QVERIFY(writeFile(folder + "/sub/p3", "copy"));
        QVERIFY(writeFile(folder + "/sub/deeper/p4", "copy"));
        openUpForOthers(sandbox->root(), folder + "/sub/deeper");
    }
    WorkerFind worker;
    worker.setSettings(SearchSettings());
    worker.setDirPaths({folder});
#ifdef Q_OS_UNIX
    if (refusal == "mode 000")
        QVERIFY(::chmod(QFile::encodeName(folder + "/sub").constData(), 0) == 0);
#endif
    if (refusal == "failing listing")
        setListingHook(&failSubListing);
    {
        // As root, permission bits hold only for another user.
        UnprivilegedScope unprivileged;
        worker.start();
        worker.wait();
    }
    setListingHook(nullptr);
#ifdef Q_OS_UNIX
    QVERIFY(::chmod(QFile::encodeName(folder + "/sub").constData(), 0755) == 0);
#endif
    QCOMPARE(worker.figures().filesStored, qint64(copiesFound));
    QCOMPARE(worker.figures().foldersUnreadable, qint64(foldersUnreadable));
    QCOMPARE(worker.figures().filesUnreadable, qint64(0));
}

QTEST_GUILESS_MAIN(TestSearchCounters)
#include "tst_searchcounters.moc"
