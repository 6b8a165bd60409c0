// The engine against the plain pairwise search, on many small random trees,
// and the stop request at chosen and random moments.

#include "enginerun.h"
#include "fixturetree.h"
#include "referencesearch.h"
#include "searchclock.h"
#include "testsandbox.h"
#include "verifyorlog.h"
#include "workerfind.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <QtTest>

#include <memory>
#include <random>

namespace {

// Set DUPFINDER_ORACLE_SEED to replay a failed run, DUPFINDER_ORACLE_TREES to
// try more trees.
quint32 baseSeedFromEnv()
{
    bool ok = false;
    const quint32 seed = qEnvironmentVariable("DUPFINDER_ORACLE_SEED").toUInt(&ok);
    return ok ? seed : QRandomGenerator::global()->generate();
}

int treeCountFromEnv(int fallback)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("DUPFINDER_ORACLE_TREES", &ok);
    return ok && n > 0 ? n : fallback;
}

QString relativeList(const QStringList &paths, const QString &base)
{
    QString text;
    for (const QString &p : paths)
        text += "  " + (p.startsWith(base + "/") ? p.mid(base.size() + 1) : p) + "\n";
    return text.isEmpty() ? QString("  (none)\n") : text;
}

// The walk settings vary too: the grouping must see exactly the files the
// walk keeps, whatever the filters.
SearchSettings drawSettings(std::mt19937 &rng, bool contrastMd5, bool contrastName, bool depthAll)
{
    SearchSettings s;
    s.contrastMd5 = contrastMd5;
    s.contrastName = contrastName;
    s.depthAll = depthAll;
    s.depthFirst = !depthAll;
    s.excludeHide = rng() % 5 != 0;
    s.excludeSub = rng() % 7 == 0;
    switch (rng() % 10) {
    case 0:
        s.excludeEnable = true;
        s.excludeExt = " tmp  dat ";
        break;
    case 1:
        s.excludeEnable = false;
        break;
    case 2:
        s.admitEnable = true;
        s.admitExt = "TXT\tjpg  bin";
        break;
    case 3:
        s.admitEnable = true;
        s.admitExt = "   ";
        break;
    default:
        break;
    }
    return s;
}

QString mismatchReport(quint32 baseSeed, quint32 seed, const SearchJob &job, const QString &root,
                       const SearchOutcome &want, const SearchOutcome &got, const QString &faults)
{
    return QString("\nrerun this row with DUPFINDER_ORACLE_SEED=%1 (tree seed %2)\n%3\ncollected:\n%4"
                   "expected results:\n%5engine results:\n%6expected notices: %7\nengine notices:   %8\n%9")
        .arg(baseSeed).arg(seed).arg(job.describe())
        .arg(relativeList(referenceCollect(job.dirPaths, job.settings), root))
        .arg(describeResults(want.results, root), describeResults(got.results, root))
        .arg(want.notices.join(", "), got.notices.join(", "), faults);
}

} // namespace

class SearchOracleTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void randomTrees_data();
    void randomTrees();
    void caseTiedNamesInLargeFolder_data();
    void caseTiedNamesInLargeFolder();
    void largeSetsLookedAtOnThreads_data();
    void largeSetsLookedAtOnThreads();
    void searchesLeaveNoDescriptorsOpen();
    void stopBeforeStart_data();
    void stopBeforeStart();
    void stopAtRandomMoment_data();
    void stopAtRandomMoment();

private:
    std::unique_ptr<TestSandbox> sandbox;
    quint32 baseSeed = 0;
};

void SearchOracleTest::initTestCase()
{
    sandbox = std::make_unique<TestSandbox>();
    // Every fixture file is new; move "now" on so none counts as transient.
    SearchClock::setOffsetMsecs(60 * 1000);
    baseSeed = baseSeedFromEnv();
    qInfo("base seed %u", baseSeed);
}

void SearchOracleTest::randomTrees_data()
{
    QTest::addColumn<quint32>("seed");
    const int trees = treeCountFromEnv(150);
    for (int i = 0; i < trees; ++i) {
        const quint32 seed = baseSeed + quint32(i) * 7919u;
        QTest::addRow("tree %d", i) << seed;
    }
}

// Every mode, depth and comparison on one tree, plus the two odd flag pairs
// (both or neither of contrastMd5 and contrastName), which compare by content.
void SearchOracleTest::randomTrees()
{
    QFETCH(quint32, seed);
    const QString root = sandbox->makeFolder(QString("tree-%1").arg(seed));
    const RandomTree tree = buildRandomTree(root, seed);
    std::mt19937 rng(seed ^ 0x9e3779b9u);

    QList<SearchJob> jobs;
    QStringList modes{"compAll"};
    if (tree.topFolders.size() >= 2)
        modes << "compFirst";
    for (const QString &mode : std::as_const(modes)) {
        for (bool depthAll : {true, false}) {
            for (bool byDigest : {true, false})
                jobs << SearchJob{tree.topFolders, mode, drawSettings(rng, byDigest, !byDigest, depthAll)};
        }
    }
    for (bool flags : {true, false}) {
        jobs << SearchJob{tree.topFolders, modes[rng() % modes.size()],
                          drawSettings(rng, flags, flags, rng() % 2 == 0)};
    }

    for (const SearchJob &job : std::as_const(jobs)) {
        const SearchOutcome want = referenceSearch(job);
        QString faults;
        const SearchOutcome got = runEngine(job, &faults);
        const bool same = sameEntries(got.results, want.results) && got.notices == want.notices
                          && faults.isEmpty();
        VERIFY_OR_LOG(same, mismatchReport(baseSeed, seed, job, root, want, got, faults));
    }
    QDir(root).removeRecursively();
}

// The listing comes in the toolkit's name order, which ignores case; names
// that differ only in case come in whatever order its sort leaves them, and in
// a folder of more than a few entries that is not the folder's own order.
void SearchOracleTest::caseTiedNamesInLargeFolder_data()
{
    QTest::addColumn<int>("pairs");
    QTest::newRow("80 files") << 40;
    // Enough entries for the folder's examination to be shared among threads.
    QTest::newRow("1600 files") << 800;
}

void SearchOracleTest::caseTiedNamesInLargeFolder()
{
    QFETCH(int, pairs);
#ifdef Q_OS_WIN
    QSKIP("names equal but for case are one name on Windows: there are no ties to make");
#endif
    const QString root = sandbox->makeFolder(QString("case-ties-%1").arg(pairs));
    QStringList entries;
    for (int i = 0; i < pairs; ++i)
        entries << QString("0/n%1.txt=pair %1").arg(i) << QString("0/N%1.txt=pair %1").arg(i);
    QString error;
    const QStringList tops = buildFixture(root, 1, entries, &error);
    QVERIFY2(!tops.isEmpty(), qPrintable(error));
    SearchSettings s;
    const SearchJob job{tops, "compAll", s};
    const SearchOutcome want = referenceSearch(job);
    QCOMPARE(int(want.results.size()), 2 * pairs);
    QString faults;
    const SearchOutcome got = runEngine(job, &faults);
    VERIFY_OR_LOG(sameEntries(got.results, want.results) && got.notices == want.notices && faults.isEmpty(),
                  mismatchReport(baseSeed, 0, job, root, want, got, faults));
}

void SearchOracleTest::largeSetsLookedAtOnThreads_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("depthAll");
    QTest::newRow("compAll all copies") << "compAll" << true;
    QTest::newRow("compAll first copy") << "compAll" << false;
    QTest::newRow("compFirst all copies") << "compFirst" << true;
    QTest::newRow("compFirst first copy") << "compFirst" << false;
}

// Before their groups are stored, the files are looked at again, hundreds
// at once on several threads: the groups and their order are still those
// of the plain search. One set of 800 empty files across both folders, one
// of 200 files in a sub-folder, and 300 pairs across.
void SearchOracleTest::largeSetsLookedAtOnThreads()
{
    QFETCH(QString, mode);
    QFETCH(bool, depthAll);
    const QString root = sandbox->makeFolder("large-sets-" + QString(QTest::currentDataTag()).replace(' ', '-'));
    QStringList entries;
    for (int i = 0; i < 400; ++i)
        entries << QString("0/e%1=").arg(i) << QString("1/e%1=").arg(i);
    for (int i = 0; i < 200; ++i)
        entries << QString("0/m/m%1=many").arg(i);
    for (int i = 0; i < 300; ++i)
        entries << QString("0/p%1=pair %1").arg(i) << QString("1/p%1=pair %1").arg(i);
    QString error;
    const QStringList tops = buildFixture(root, 2, entries, &error);
    QVERIFY2(!tops.isEmpty(), qPrintable(error));
    SearchSettings s;
    s.depthAll = depthAll;
    s.depthFirst = !depthAll;
    const SearchJob job{tops, mode, s};
    const SearchOutcome want = referenceSearch(job);
    QVERIFY(want.results.size() >= 600);
    QString faults;
    const SearchOutcome got = runEngine(job, &faults);
    VERIFY_OR_LOG(sameEntries(got.results, want.results) && got.notices == want.notices && faults.isEmpty(),
                  mismatchReport(baseSeed, 0, job, root, want, got, faults));
    QDir(root).removeRecursively();
}

// A window runs search after search in one process; whatever a search opens
// (files, threads' wake-up descriptors) must be closed when it has ended.
void SearchOracleTest::searchesLeaveNoDescriptorsOpen()
{
    const QDir fdDir("/proc/self/fd");
    if (!fdDir.exists())
        QSKIP("needs /proc/self/fd");
    auto openDescriptors = [&fdDir] {
        return int(fdDir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
    };
    const QString root = sandbox->makeFolder("descriptors");
    SearchSettings s;
    const SearchJob job{buildGroupTree(root, 5u, 30, 10, 2).topFolders, "compAll", s};
    runEngine(job); // lets the toolkit set up what it keeps for the process
    const int before = openDescriptors();
    for (int i = 0; i < 20; ++i)
        QCOMPARE(int(runEngine(job).results.size()), 90);
    const int after = openDescriptors();
    QVERIFY2(after <= before + 2, qPrintable(QString("%1 descriptors open before 20 searches, %2 after")
                                                 .arg(before).arg(after)));
}

void SearchOracleTest::stopBeforeStart_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("byDigest");
    QTest::addColumn<bool>("depthAll");
    QTest::newRow("compAll digest all") << "compAll" << true << true;
    QTest::newRow("compAll name first") << "compAll" << false << false;
    QTest::newRow("compFirst digest all") << "compFirst" << true << true;
    QTest::newRow("compFirst name first") << "compFirst" << false << false;
}

// The flag is polled before the first folder: nothing is walked or stored, and
// the start notice, the final "progress" and "End Signal" are all that is sent.
void SearchOracleTest::stopBeforeStart()
{
    QFETCH(QString, mode);
    QFETCH(bool, byDigest);
    QFETCH(bool, depthAll);
    const QString root = sandbox->makeFolder("stop-before-" + QString(QTest::currentDataTag()).replace(' ', '-'));
    QString error;
    const QStringList tops = buildFixture(root, 2, {"0/a.txt=same", "0/s/a.txt=same", "1/a.txt=same"}, &error);
    QVERIFY2(!tops.isEmpty(), qPrintable(error));
    SearchSettings s;
    s.contrastMd5 = byDigest;
    s.contrastName = !byDigest;
    s.depthAll = depthAll;
    const SearchJob job{tops, mode, s};
    QVERIFY(!referenceSearch(job).results.isEmpty()); // so an empty result means something

    EngineRun run(job);
    run.worker()->setStopFlag();
    QVERIFY(run.worker()->stopRequested());
    run.start();
    const SearchOutcome got = run.finish();
    QVERIFY2(got.results.isEmpty(), qPrintable(describeResults(got.results, root)));
    QCOMPARE(got.notices, QStringList({"progress", "progress", "End Signal"}));
    QCOMPARE(run.noticeFaults(), QString());
}

void SearchOracleTest::stopAtRandomMoment_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("fromNotice");
    for (int i = 0; i < 24; ++i) {
        const quint32 seed = baseSeed + 1000003u * quint32(i + 1);
        QTest::addRow("%s %d", i % 2 ? "timed" : "at notice", i) << seed << (i % 2 == 0);
    }
}

// A stop either from the test thread after a random delay, or from the worker
// thread inside a chosen notice. Whatever was stored must be the start of what
// the full search stores, and the final two notices must still come.
void SearchOracleTest::stopAtRandomMoment()
{
    QFETCH(quint32, seed);
    QFETCH(bool, fromNotice);
    std::mt19937 rng(seed);
    const QString root = sandbox->makeFolder(QString("stop-%1").arg(seed));
    const RandomTree tree = buildGroupTree(root, seed, 120, 60, 3);
    SearchSettings s;
    s.depthAll = rng() % 2 == 0;
    const SearchJob job{tree.topFolders, rng() % 2 ? "compAll" : "compFirst", s};
    const SearchOutcome want = referenceSearch(job);

    QElapsedTimer timer;
    timer.start();
    QString faults;
    const SearchOutcome full = runEngine(job, &faults);
    const qint64 fullNsecs = timer.nsecsElapsed();
    VERIFY_OR_LOG(sameEntries(full.results, want.results) && full.notices == want.notices && faults.isEmpty(),
                  mismatchReport(baseSeed, seed, job, root, want, full, faults));

    EngineRun run(job);
    int stopAt = -1;
    qint64 delayUsecs = 0;
    if (fromNotice) {
        stopAt = int(rng() % quint32(want.notices.size() - 1));
        run.onNotice = [stopAt](WorkerFind *worker, int index, const QString &) {
            if (index == stopAt)
                worker->setStopFlag();
        };
    } else {
        // Grouping is the short tail of a search, so half the delays are
        // drawn from the last part of the full run's time.
        const qint64 fullUsecs = qMax<qint64>(1, fullNsecs / 1000);
        const qint64 from = rng() % 2 ? 0 : fullUsecs * 6 / 10;
        delayUsecs = from + qint64(rng() % quint32(qMax<qint64>(1, fullUsecs - from)));
    }
    run.start();
    if (!fromNotice) {
        QThread::usleep(delayUsecs);
        run.worker()->setStopFlag();
    }
    const SearchOutcome got = run.finish();
    const QString context = QString("\nrerun this row with DUPFINDER_ORACLE_SEED=%1; %2; stop %3\nexpected:\n%4got:\n%5"
                                    "notices: %6\n")
                                .arg(baseSeed).arg(job.describe())
                                .arg(fromNotice ? QString("at notice %1").arg(stopAt)
                                                : QString("after %1 us").arg(delayUsecs))
                                .arg(describeResults(want.results, root), describeResults(got.results, root))
                                .arg(got.notices.join(", "));
    const QString resultsFault = stoppedResultsFault(got.results, want.results, s.depthAll);
    VERIFY_OR_LOG(resultsFault.isEmpty(), resultsFault + context);
    const QString noticesFault = stoppedNoticesFault(got.notices, want.notices);
    VERIFY_OR_LOG(noticesFault.isEmpty(), noticesFault + context);
    VERIFY_OR_LOG(run.noticeFaults().isEmpty(), run.noticeFaults() + context);
    if (fromNotice) {
        // A stop inside a notice falls at a known point of the loops, so what
        // is stored and sent is fixed exactly.
        const SearchOutcome exact = referenceSearch(job, stopAt);
        VERIFY_OR_LOG(sameEntries(got.results, exact.results) && got.notices == exact.notices,
                      QString("expected for this stop:\n%1notices: %2\n")
                              .arg(describeResults(exact.results, root), exact.notices.join(", "))
                          + context);
    }
    QDir(root).removeRecursively();
}

QTEST_GUILESS_MAIN(SearchOracleTest)
#include "tst_searchoracle.moc"
