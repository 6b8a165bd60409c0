// One search between window and engine, driven without a window: its
// states, the rows it hands over by position, the row cap, a stop, and how
// it tells its end.
#include "searchclock.h"
#include "searchsession.h"
#include "stalledreads.h"
#include "testsandbox.h"
#include "workerfind.h"

#include <QPointer>
#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// pairs groups of two equal files, g000-a and g000-b onwards, each group's
// content its own; the rows of a search are these, in this order.
QStringList writePairs(const QString &folder, int pairs)
{
    QStringList names;
    for (int g = 0; g < pairs; ++g) {
        for (const char *side : {"a", "b"}) {
            const QString name =
                QStringLiteral("g%1-%2").arg(g, 3, 10, QLatin1Char('0')).arg(QLatin1String(side));
            if (!writeFile(folder + QLatin1Char('/') + name,
                           QByteArray("group ") + QByteArray::number(g)))
                return {};
            names << name;
        }
    }
    return names;
}

// What a session told, signal by signal, and what the rows said.
struct Listener
{
    explicit Listener(SearchSession &session, bool showAtOnce = true)
    {
        QObject::connect(&session, &SearchSession::noticed, &session, [this] { ++notices; });
        QObject::connect(&session, &SearchSession::rowsReady, &session,
                         [this, &session, showAtOnce](const QList<DupBatchEntry> &batch) {
                             log << QStringLiteral("rows");
                             rows.append(batch);
                             if (showAtOnce)
                                 session.rowsShown();
                         });
        QObject::connect(&session, &SearchSession::rowCapReached, &session,
                         [this] { log << QStringLiteral("cap"); });
        QObject::connect(&session, &SearchSession::allRowsDue, &session,
                         [this] { log << QStringLiteral("all rows due"); });
        QObject::connect(&session, &SearchSession::progressChanged, &session,
                         [this](const SearchProgress &) { ++progressTexts; });
        QObject::connect(&session, &SearchSession::finished, &session,
                         [this](const SearchEnd &how) {
                             log << QStringLiteral("finished");
                             end = how;
                         });
    }

    // Each row's number against its place, and its file name.
    QStringList rowNames() const
    {
        QStringList names;
        for (int i = 0; i < rows.size(); ++i) {
            if (rows[i].row != i)
                return {QStringLiteral("row %1 numbered %2").arg(i).arg(rows[i].row)};
            names << QFileInfo(rows[i].entry.path).fileName();
        }
        return names;
    }
    // The log without the repeats of "rows".
    QStringList steps() const
    {
        QStringList distinct;
        for (const QString &step : log) {
            if (distinct.isEmpty() || distinct.last() != step)
                distinct << step;
        }
        return distinct;
    }

    int notices = 0;
    int progressTexts = 0;
    QList<DupBatchEntry> rows;
    QStringList log;
    SearchEnd end;
};

// Holds the worker's thread at its first notice after a group was stored,
// once the session's queued call for it is posted, until released.
class HoldWithRows
{
public:
    explicit HoldWithRows(WorkerFind *worker)
    {
        QObject::connect(
            worker, &WorkerFind::signalRet, worker,
            [this, worker](const MysignalRetType &) {
                if (worker->figures().groupsStored == 0 || fired.exchange(true))
                    return;
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [this] { return released; });
            },
            Qt::DirectConnection);
    }
    ~HoldWithRows() { release(); }

    void release()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            released = true;
        }
        wake.notify_all();
    }

private:
    std::atomic<bool> fired{false};
    std::mutex mutex;
    std::condition_variable wake;
    bool released = false; // under mutex
};

} // namespace

class TestSearchSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void rowsByPositionUpToTheCap_data();
    void rowsByPositionUpToTheCap();
    void endWaitsForTheLastRows_data();
    void endWaitsForTheLastRows();
    void nothingComesAfterAClear();
    void stopEndsWithTheRowsFound();
    void noSecondSearchWhileOneRuns();

private:
    std::unique_ptr<TestSandbox> sandbox;
    QString root;
    QStringList names; // of the 40 pairs in root/pairs40, in row order
};

void TestSearchSession::initTestCase()
{
    sandbox = std::make_unique<TestSandbox>();
    root = sandbox->root();
    for (int pairs : {3, 4, 40}) {
        const QStringList written =
            writePairs(sandbox->makeFolder(QStringLiteral("pairs%1").arg(pairs)), pairs);
        QCOMPARE(written.size(), 2 * pairs);
        if (pairs == 40)
            names = written;
    }
    // The fixtures count as old enough to search.
    SearchClock::setOffsetMsecs(10000);
}

void TestSearchSession::rowsByPositionUpToTheCap_data()
{
    QTest::addColumn<int>("pairs");
    QTest::addColumn<int>("cap");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("capped");
    QTest::newRow("within the cap") << 3 << 10 << 6 << false;
    // A table holding exactly the cap is full, not past it.
    QTest::newRow("exactly the cap") << 3 << 6 << 6 << false;
    QTest::newRow("one past the cap") << 4 << 7 << 7 << true;
    QTest::newRow("far past the cap") << 40 << 6 << 6 << true;
    QTest::newRow("many within the cap") << 40 << 1000 << 80 << false;
}

// Every row once, numbered with its place, in the order of the search; the
// cap drops what lies past it and stops the search, once.
void TestSearchSession::rowsByPositionUpToTheCap()
{
    QFETCH(int, pairs);
    QFETCH(int, cap);
    QFETCH(int, rows);
    QFETCH(bool, capped);
    SearchSession session(nullptr, cap);
    Listener listener(session);

    QVERIFY(
        session.start({root + QStringLiteral("/pairs%1").arg(pairs)}, QStringLiteral("compAll")));
    QVERIFY(session.isActive());
    QCOMPARE(session.state(), SessionState::Running);
    QTRY_VERIFY_WITH_TIMEOUT(!session.isActive(), 30000);

    QCOMPARE(listener.rowNames(), names.mid(0, rows));
    QCOMPARE(listener.steps(),
             capped ? QStringList({"rows", "cap", "finished"}) : QStringList({"rows", "finished"}));
    QCOMPARE(listener.end.outcome,
             capped ? SearchOutcome::RowCapReached : SearchOutcome::Completed);
    QCOMPARE(session.state(), SessionState::Idle);
    QVERIFY(listener.notices >= 2);
    QVERIFY(!session.sameNameOnly());
}

void TestSearchSession::endWaitsForTheLastRows_data()
{
    QTest::addColumn<QString>("then");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("forgotten");
    QTest::newRow("rows shown") << "rowsShown" << QStringList{"rows", "finished"} << false;
    QTest::newRow("stop") << "stop" << QStringList{"rows", "all rows due", "finished"} << false;
    QTest::newRow("clear") << "forgetRows" << QStringList{"rows", "finished"} << true;
}

// The search has sent its end, but rows handed over are not in the table
// yet: it ends once they are, at a stop with all of them, or with a clear.
void TestSearchSession::endWaitsForTheLastRows()
{
    QFETCH(QString, then);
    QFETCH(QStringList, steps);
    QFETCH(bool, forgotten);
    SearchSession session;
    Listener listener(session, false);

    QVERIFY(session.start({root + QStringLiteral("/pairs3")}, QStringLiteral("compAll")));
    QTRY_COMPARE_WITH_TIMEOUT(session.state(), SessionState::AddingLastRows, 30000);
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    QVERIFY(session.isActive());
    QCOMPARE(listener.rowNames().size(), 6);

    if (then == QLatin1String("rowsShown")) {
        session.rowsShown();
        // On a turn of its own: releasing a large search takes a while.
        QVERIFY(session.isActive());
        QTRY_VERIFY_WITH_TIMEOUT(!session.isActive(), 30000);
    } else if (then == QLatin1String("stop")) {
        session.stop();
    } else {
        session.forgetRows();
    }
    QVERIFY(!session.isActive());
    QCOMPARE(listener.steps(), steps);
    // A search that had ended was not stopped, whatever came after.
    QCOMPARE(listener.end.outcome, SearchOutcome::Completed);
    QCOMPARE(listener.end.rowsForgotten, forgotten);
    QCOMPARE(session.lastEnd().rowsForgotten, forgotten);
}

// "清空" while the search runs leaves it running, as "终止" may still end it,
// but not a row, a progress text or the row cap comes after; it ends once,
// as it would have, with the clear on its record.
void TestSearchSession::nothingComesAfterAClear()
{
    // The cap lies within the 80 rows the search finds: taken after the
    // clear, its later rows would reach it.
    SearchSession session(nullptr, 70);
    Listener listener(session);
    std::unique_ptr<HoldWithRows> hold;
    bool cleared = false;
    int textsAtClear = 0;
    qsizetype rowsAtClear = 0;
    connect(&session, &SearchSession::rowsReady, &session, [&](const QList<DupBatchEntry> &) {
        if (cleared || !hold)
            return;
        textsAtClear = listener.progressTexts;
        rowsAtClear = listener.rows.size();
        session.forgetRows();
        cleared = true;
    });

    // Held in its first read, before any group: the hold is in place in time.
    StalledReads stall;
    QVERIFY(session.start({root + QStringLiteral("/pairs40")}, QStringLiteral("compAll")));
    QPointer<WorkerFind> worker = session.findChild<WorkerFind *>();
    hold = std::make_unique<HoldWithRows>(worker);
    QTRY_VERIFY_WITH_TIMEOUT(stall.stalled(), 30000);
    stall.release();
    QTRY_VERIFY_WITH_TIMEOUT(cleared, 30000);

    // Still the session's, and running.
    QVERIFY(session.isActive());
    QCOMPARE(worker->parent(), &session);
    QVERIFY(session.rowsForgotten());
    QVERIFY(rowsAtClear > 0 && rowsAtClear < names.size());
    // Past a few progress ticks.
    QTest::qWait(250);
    QCOMPARE(listener.progressTexts, textsAtClear);

    hold->release();
    QTRY_VERIFY_WITH_TIMEOUT(!session.isActive(), 30000);
    QTest::qWait(100);
    QCOMPARE(listener.rows.size(), rowsAtClear);
    QCOMPARE(listener.progressTexts, textsAtClear);
    QCOMPARE(listener.log.count(QStringLiteral("finished")), 1);
    QCOMPARE(listener.log.count(QStringLiteral("cap")), 0);
    QVERIFY(listener.end.rowsForgotten);
    QCOMPARE(listener.end.outcome, SearchOutcome::Completed);
}

// "终止" before anything is found: the search ends by its end notice, with
// no progress texts once stopping, and says it was stopped.
void TestSearchSession::stopEndsWithTheRowsFound()
{
    SearchSession session;
    Listener listener(session);
    QVERIFY(session.start({root + QStringLiteral("/pairs40")}, QStringLiteral("compAll")));
    session.stop();
    QCOMPARE(session.state(), SessionState::Stopping);
    const int textsBefore = listener.progressTexts;
    QTRY_VERIFY_WITH_TIMEOUT(!session.isActive(), 30000);

    QCOMPARE(listener.progressTexts, textsBefore);
    QCOMPARE(listener.end.outcome, SearchOutcome::Stopped);
    QCOMPARE(listener.steps().last(), QStringLiteral("finished"));
    QCOMPARE(listener.log.count(QStringLiteral("all rows due")), 1);
    QCOMPARE(session.state(), SessionState::Idle);

    // The next search starts afresh.
    QVERIFY(session.start({root + QStringLiteral("/pairs3")}, QStringLiteral("compAll")));
    QCOMPARE(session.lastEnd().outcome, SearchOutcome::Completed);
    QTRY_VERIFY_WITH_TIMEOUT(!session.isActive(), 30000);
    QCOMPARE(listener.end.outcome, SearchOutcome::Completed);
    QCOMPARE(listener.rows.size(), 6);
}

// The session works on one worker: a second start is refused, not queued.
void TestSearchSession::noSecondSearchWhileOneRuns()
{
    SearchSession session;
    Listener listener(session);
    QVERIFY(session.start({root + QStringLiteral("/pairs4")}, QStringLiteral("compAll")));
    QVERIFY(!session.start({root + QStringLiteral("/pairs3")}, QStringLiteral("compAll")));
    QTRY_VERIFY_WITH_TIMEOUT(!session.isActive(), 30000);
    QCOMPARE(listener.rows.size(), 8);
    QCOMPARE(listener.log.count(QStringLiteral("finished")), 1);
}

QTEST_GUILESS_MAIN(TestSearchSession)
#include "tst_searchsession.moc"
