// Takes by position racing a running search: what the window would build
// from the batches must be the search's own results, every entry handed over
// once.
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

// The entries from position taken on, each with its position as its row.
QList<DupBatchEntry> takeFrom(const WorkerFind *worker, qsizetype *taken)
{
    QList<DupBatchEntry> batch;
    for (const DupEntry &entry : worker->entriesFrom(*taken)) {
        DupBatchEntry element;
        element.row = qint32((*taken)++);
        element.entry = entry;
        batch << element;
    }
    return batch;
}

// Takes in a tight loop until "End Signal" has been seen, then once more: the
// final "progress" comes before it, so that last take gets the remainder.
// stopAfterTakes >= 0 asks for a stop from this thread after that many takes.
TakeLog takeUntilEnd(EngineRun &run, int stopAfterTakes = -1)
{
    TakeLog log;
    qsizetype taken = 0;
    bool last = false;
    while (!last) {
        last = run.endSeen();
        QList<DupBatchEntry> batch = takeFrom(run.worker(), &taken);
        ++log.takes;
        if (!batch.isEmpty())
            log.batches << batch;
        if (log.takes == stopAfterTakes)
            run.worker()->setStopFlag();
        // A take holds the lock while it copies; now and then back off so
        // the search is not starved of it.
        if (log.takes % 8 == 0)
            QThread::usleep(10);
        else
            QThread::yieldCurrentThread();
    }
    return log;
}

// Empty when every batch is in ascending row order, no element is marked as
// handed over, and no path comes twice over all batches.
QString batchFault(const TakeLog &log, int maxRow)
{
    QSet<QString> seen;
    for (int b = 0; b < log.batches.size(); ++b) {
        const QList<DupBatchEntry> &batch = log.batches[b];
        for (int i = 0; i < batch.size(); ++i) {
            if (i > 0 && batch[i].row <= batch[i - 1].row)
                return QString("batch %1: row %2 after row %3")
                    .arg(b)
                    .arg(batch[i].row)
                    .arg(batch[i - 1].row);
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
    // 400 groups, 934 entries with all copies: under the window's row cap.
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
    for (int round = 0; round < 3; ++round) {
        QTest::addRow("compAll all #%d", round) << "compAll" << true;
        QTest::addRow("compAll first #%d", round) << "compAll" << false;
        QTest::addRow("compFirst all #%d", round) << "compFirst" << true;
    }
}

void SearchHandoffTest::takerAgainstSearch()
{
    QFETCH(QString, mode);
    QFETCH(bool, depthAll);
    const SearchJob job = groupJob(mode, depthAll);
    const SearchOutcome want = referenceSearch(job);
    QVERIFY(want.results.size() > 200);

    EngineRun run(job);
    run.start();
    const TakeLog log = takeUntilEnd(run);
    QVERIFY2(!run.worker()->stopRequested(), "a take asked for a stop");
    qsizetype taken = want.results.size();
    QVERIFY(takeFrom(run.worker(), &taken).isEmpty());
    const SearchOutcome got = run.finish();

    const QString fault = batchFault(log, want.results.size() - 1);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    VERIFY_OR_LOG(sameEntries(got.results, want.results),
                  "results differ from the reference or were marked:\n"
                      + describeResults(got.results, QString()) + "expected:\n"
                      + describeResults(want.results, QString()));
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
    const int fullTakes = takeUntilEnd(probe).takes;
    probe.finish();

    EngineRun run(job);
    run.start();
    const int stopAfter = 1 + int(rng() % quint32(qMax(1, fullTakes)));
    const TakeLog log = takeUntilEnd(run, stopAfter);
    const SearchOutcome got = run.finish();
    const QString context =
        QString("\nrerun this row with DUPFINDER_ORACLE_SEED=%1 (case seed %2); %3; stop after "
                "take %4 of about %5\n"
                "got:\n%6notices: %7\n")
            .arg(seed)
            .arg(caseSeed)
            .arg(job.describe())
            .arg(stopAfter)
            .arg(fullTakes)
            .arg(describeResults(got.results, QString()), got.notices.join(", "));

    const QString fault = batchFault(log, want.results.size() - 1);
    VERIFY_OR_LOG(fault.isEmpty(), fault + context);
    const QString resultsFault =
        stoppedResultsFault(got.results, want.results, job.settings.depthAll);
    VERIFY_OR_LOG(resultsFault.isEmpty(), resultsFault + context);
    VERIFY_OR_LOG(sameEntries(replay(log), got.results), "replay differs" + context);
    const QString noticesFault = stoppedNoticesFault(got.notices, want.notices);
    VERIFY_OR_LOG(noticesFault.isEmpty(), noticesFault + context);
    QCOMPARE(run.noticeFaults(), QString());
}

QTEST_GUILESS_MAIN(SearchHandoffTest)
#include "tst_searchhandoff.moc"
