// The batch take racing a running search: what the window would build from
// the batches must be the search's own results, every entry handed over once.
// Run under ThreadSanitizer in CI.

#include "enginerun.h"
#include "fixturetree.h"
#include "referencesearch.h"
#include "searchclock.h"
#include "testsandbox.h"
#include "verifyorlog.h"
#include "workerfind.h"

#include <QElapsedTimer>
#include <QHash>
#include <QRandomGenerator>
#include <QThread>
#include <QtTest>

#include <memory>
#include <random>

namespace {

struct TakeLog
{
    QList<QList<DupBatchEntry>> batches; // non-empty batches only
    int takes = 0;
};

// Takes in a tight loop until "End Signal" has been seen, then once more: the
// final "progress" comes before it, so that last take gets the remainder.
// stopAfterTakes >= 0 asks for a stop from this thread after that many takes.
TakeLog takeUntilEnd(EngineRun &run, int limit, int stopAfterTakes = -1)
{
    TakeLog log;
    bool last = false;
    while (!last) {
        last = run.endSeen();
        QList<DupBatchEntry> batch = takeNewEntries(run.worker(), limit);
        ++log.takes;
        if (!batch.isEmpty())
            log.batches << batch;
        if (log.takes == stopAfterTakes)
            run.worker()->setStopFlag();
        // A take holds the lock for its whole pass; now and then back off so
        // the search is not starved of it.
        if (log.takes % 8 == 0)
            QThread::usleep(10);
        else
            QThread::yieldCurrentThread();
    }
    return log;
}

// Empty when every batch is in ascending row order, each element a copy taken
// before its mark, and no path comes twice over all batches.
QString batchFault(const TakeLog &log, int maxRow)
{
    QSet<QString> seen;
    for (int b = 0; b < log.batches.size(); ++b) {
        const QList<DupBatchEntry> &batch = log.batches[b];
        for (int i = 0; i < batch.size(); ++i) {
            if (i > 0 && batch[i].row <= batch[i - 1].row)
                return QString("batch %1: row %2 after row %3").arg(b).arg(batch[i].row).arg(batch[i - 1].row);
            if (batch[i].row < 0 || batch[i].row > maxRow)
                return QString("batch %1: row %2 out of range").arg(b).arg(batch[i].row);
            if (batch[i].entry.delivered != 0)
                return QString("batch %1: entry handed over already marked").arg(b);
            if (seen.contains(batch[i].entry.path))
                return QString("batch %1: %2 handed over twice").arg(b).arg(batch[i].entry.path);
            seen.insert(batch[i].entry.path);
        }
    }
    return {};
}

// What the window does with the batches: insert each entry at its row.
QList<DupEntry> replay(const TakeLog &log)
{
    QList<DupEntry> table;
    for (const QList<DupBatchEntry> &batch : log.batches) {
        for (const DupBatchEntry &e : batch)
            table.insert(e.row, e.entry);
    }
    return table;
}

QList<DupEntry> withDelivered(QList<DupEntry> entries, int delivered)
{
    for (DupEntry &e : entries)
        e.delivered = delivered;
    return entries;
}

quint32 seedFromEnv()
{
    bool ok = false;
    const quint32 seed = qEnvironmentVariable("DUPFINDER_ORACLE_SEED").toUInt(&ok);
    return ok ? seed : QRandomGenerator::global()->generate();
}

} // namespace

class SearchHandoffTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void takerAgainstSearch_data();
    void takerAgainstSearch();
    void stopFromTaker_data();
    void stopFromTaker();
    void takeBound_data();
    void takeBound();
    void takerPastBound();

private:
    SearchJob groupJob(const QString &mode, bool depthAll) const;

    std::unique_ptr<TestSandbox> sandbox;
    RandomTree groups;
    quint32 seed = 0;
};

void SearchHandoffTest::initTestCase()
{
    sandbox = std::make_unique<TestSandbox>();
    SearchClock::setOffsetMsecs(60 * 1000);
    seed = seedFromEnv();
    qInfo("seed %u", seed);
    // 400 groups, 934 entries with all copies: under the take bound of 1051.
    groups = buildGroupTree(sandbox->makeFolder("groups"), 20240601u, 266, 134, 4);
}

SearchJob SearchHandoffTest::groupJob(const QString &mode, bool depthAll) const
{
    SearchSettings s;
    s.depthAll = depthAll;
    s.depthFirst = !depthAll;
    return SearchJob{groups.topFolders, mode, s};
}

void SearchHandoffTest::takerAgainstSearch_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("depthAll");
    QTest::addColumn<int>("limit");
    for (int round = 0; round < 3; ++round) {
        QTest::addRow("compAll all limit 1000 #%d", round) << "compAll" << true << 1000;
        QTest::addRow("compAll all large limit #%d", round) << "compAll" << true << (1 << 30);
        QTest::addRow("compAll first limit 1000 #%d", round) << "compAll" << false << 1000;
        QTest::addRow("compFirst all limit 1000 #%d", round) << "compFirst" << true << 1000;
    }
}

void SearchHandoffTest::takerAgainstSearch()
{
    QFETCH(QString, mode);
    QFETCH(bool, depthAll);
    QFETCH(int, limit);
    const SearchJob job = groupJob(mode, depthAll);
    const SearchOutcome want = referenceSearch(job);
    QVERIFY(want.results.size() > 200);
    QVERIFY(want.results.size() <= 1051);

    EngineRun run(job);
    run.start();
    const TakeLog log = takeUntilEnd(run, limit);
    QVERIFY2(!run.worker()->stopRequested(), "a take within the bound asked for a stop");
    QVERIFY(takeNewEntries(run.worker(), limit).isEmpty());
    const SearchOutcome got = run.finish();

    const QString fault = batchFault(log, want.results.size() - 1);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    VERIFY_OR_LOG(sameEntries(got.results, withDelivered(want.results, 1)),
                  "results differ from the reference or are not all marked:\n" + describeResults(got.results, QString())
                      + "expected:\n" + describeResults(want.results, QString()));
    QVERIFY2(sameEntries(replay(log), want.results), "replayed batches do not rebuild results");
    QCOMPARE(got.notices, want.notices);
    QCOMPARE(run.noticeFaults(), QString());
    qInfo("%d takes, %d non-empty", log.takes, int(log.batches.size()));
}

void SearchHandoffTest::stopFromTaker_data()
{
    QTest::addColumn<quint32>("caseSeed");
    for (int i = 0; i < 12; ++i) {
        const quint32 s = seed + 104729u * quint32(i);
        QTest::addRow("case %d", i) << s;
    }
}

// The stop comes from the taking thread after a random number of takes, as
// the stop button or the row cap would send it.
void SearchHandoffTest::stopFromTaker()
{
    QFETCH(quint32, caseSeed);
    std::mt19937 rng(caseSeed);
    const SearchJob job = groupJob(rng() % 2 ? "compAll" : "compFirst", rng() % 2 == 0);
    const SearchOutcome want = referenceSearch(job);

    // How many takes a full run lasts, to draw the moment of the stop from.
    EngineRun probe(job);
    probe.start();
    const int fullTakes = takeUntilEnd(probe, 1000).takes;
    probe.finish();

    EngineRun run(job);
    run.start();
    const int stopAfter = 1 + int(rng() % quint32(qMax(1, fullTakes)));
    const TakeLog log = takeUntilEnd(run, 1000, stopAfter);
    const SearchOutcome got = run.finish();
    const QString context = QString("\nrerun this row with DUPFINDER_ORACLE_SEED=%1 (case seed %2); %3; stop after take %4 of about %5\n"
                                    "got:\n%6notices: %7\n")
                                .arg(seed).arg(caseSeed).arg(job.describe()).arg(stopAfter).arg(fullTakes)
                                .arg(describeResults(got.results, QString()), got.notices.join(", "));

    const QString fault = batchFault(log, want.results.size() - 1);
    VERIFY_OR_LOG(fault.isEmpty(), fault + context);
    const QString resultsFault = stoppedResultsFault(withDelivered(got.results, 0), want.results, job.settings.depthAll);
    VERIFY_OR_LOG(resultsFault.isEmpty(), resultsFault + context);
    VERIFY_OR_LOG(sameEntries(replay(log), withDelivered(got.results, 0)), "replay differs" + context);
    const QString noticesFault = stoppedNoticesFault(got.notices, want.notices);
    VERIFY_OR_LOG(noticesFault.isEmpty(), noticesFault + context);
    QCOMPARE(run.noticeFaults(), QString());
}

void SearchHandoffTest::takeBound_data()
{
    QTest::addColumn<int>("pairs");
    QTest::addColumn<int>("triples");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("taken");
    QTest::addColumn<bool>("stops");
    // limit + limit / 20 is the last position a take may visit.
    QTest::newRow("1051 entries, limit 1000") << 524 << 1 << 1000 << 1051 << false;
    QTest::newRow("1052 entries, limit 1000") << 526 << 0 << 1000 << 1051 << true;
    QTest::newRow("1200 entries, limit 1000") << 600 << 0 << 1000 << 1051 << true;
    QTest::newRow("22 entries, limit 20") << 11 << 0 << 20 << 22 << false;
    QTest::newRow("23 entries, limit 20") << 10 << 1 << 20 << 22 << true;
    QTest::newRow("2 entries, limit 0") << 1 << 0 << 0 << 1 << true;
}

// The bound on a take after the search has ended, so the list is complete.
void SearchHandoffTest::takeBound()
{
    QFETCH(int, pairs);
    QFETCH(int, triples);
    QFETCH(int, limit);
    QFETCH(int, taken);
    QFETCH(bool, stops);
    const QString root = sandbox->makeFolder(QString("bound-%1-%2").arg(pairs).arg(triples));
    SearchSettings s;
    const SearchJob job{buildGroupTree(root, 7u, pairs, triples, 2).topFolders, "compAll", s};

    EngineRun run(job);
    run.start();
    run.worker()->wait();
    QCOMPARE(int(run.worker()->resultsSnapshot().size()), 2 * pairs + 3 * triples);
    QVERIFY(!run.worker()->stopRequested());

    const QList<DupBatchEntry> batch = takeNewEntries(run.worker(), limit);
    QCOMPARE(int(batch.size()), taken);
    for (int i = 0; i < batch.size(); ++i)
        QCOMPARE(batch[i].row, i);
    QCOMPARE(run.worker()->stopRequested(), stops);
    QVERIFY(takeNewEntries(run.worker(), limit).isEmpty());
    const QList<DupEntry> after = run.worker()->resultsSnapshot();
    for (int i = 0; i < after.size(); ++i)
        QCOMPARE(after[i].delivered, i < taken ? 1 : 0);
    run.finish();
}

// A search that grows past the bound while being taken from is stopped by
// the take and still ends with its final notices.
void SearchHandoffTest::takerPastBound()
{
    const QString root = sandbox->makeFolder("past-bound");
    SearchSettings s;
    const SearchJob job{buildGroupTree(root, 11u, 900, 0, 3).topFolders, "compAll", s};
    const SearchOutcome want = referenceSearch(job);

    EngineRun run(job);
    run.start();
    const TakeLog log = takeUntilEnd(run, 1000);
    QVERIFY(run.worker()->stopRequested());
    const SearchOutcome got = run.finish();
    const QString fault = batchFault(log, 1050);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY(got.results.size() > 1051);
    const QString resultsFault = stoppedResultsFault(withDelivered(got.results, 0), want.results, true);
    QVERIFY2(resultsFault.isEmpty(), qPrintable(resultsFault));
    const QString noticesFault = stoppedNoticesFault(got.notices, want.notices);
    QVERIFY2(noticesFault.isEmpty(), qPrintable(noticesFault));
}

QTEST_GUILESS_MAIN(SearchHandoffTest)
#include "tst_searchhandoff.moc"
