// Searches long enough to be interrupted, driven through the main window:
// the row cap, the stop button, "清空" and closing the window while a search
// runs.
#include "mainwindow.h"
#include "modalanswerer.h"
#include "searchclock.h"
#include "testsandbox.h"
#include "windowdriver.h"
#include "workerfind.h"
#include "resultsview.h"

#include <QPointer>
#include <QTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

const int rowCap = 1000;

// Roles and paths of the rows of the first pairs, from pair `from` on, with
// the colours a window gives them when its group count starts at 0.
QStringList pairRows(int from, int count)
{
    static const char *const colours[] = {"#f90", "#6cc", "#9c0"};
    QStringList rows;
    for (int i = from; i < from + count; ++i) {
        const QString colour = QLatin1String(colours[(i - from + 1) % 3]);
        const QString stem = QStringLiteral("g%1").arg(i, 4, 10, QLatin1Char('0'));
        rows << QStringLiteral("H %1 %2-a.txt").arg(colour, stem)
             << QStringLiteral("M %1 %2-b.txt").arg(colour, stem);
    }
    return rows;
}

// Rows without their name and time columns.
QStringList rolesColoursPaths(const QStringList &rows)
{
    QStringList out;
    for (const QString &row : rows)
        out << row.section(QLatin1Char(' '), 0, 2);
    return out;
}

QStringList rolesPaths(const QStringList &rows)
{
    QStringList out;
    for (const QString &row : rows)
        out << row.section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ')
                + row.section(QLatin1Char(' '), 2, 2);
    return out;
}

QString rowCapNotice()
{
    return QStringLiteral("行数已超过1000行，为避免程序卡死，已停止执行。\n"
                          "您可以先处理现有结果，或缩减查找范围后再运行程序。");
}

} // namespace

class TestLongSearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void rowCapEndsTheSearch();
    void rowsGoInOverSeveralTurns();
    void stopMidway();
    void clearWhileSearching();
    void closeWhileSearching_data();
    void closeWhileSearching();
    void searchAgainAfterClosing();

private:
    std::unique_ptr<TestSandbox> sandbox;
    QString manyPairs; // more duplicate files than the table takes
    QString somePairs;
};

void TestLongSearch::initTestCase()
{
    sandbox = std::make_unique<TestSandbox>();
    manyPairs = sandbox->makeFolder(QStringLiteral("many"));
    somePairs = sandbox->makeFolder(QStringLiteral("some"));
    QVERIFY(writePairs(manyPairs, 600));
    QVERIFY(writePairs(somePairs, 100));
    // Aged instead of waited for: the search leaves out younger files.
    SearchClock::setOffsetMsecs(10000);
}

void TestLongSearch::cleanupTestCase()
{
    SearchClock::setOffsetMsecs(0);
}

void TestLongSearch::rowCapEndsTheSearch()
{
    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    driver.addFolder(manyPairs);

    QVERIFY(driver.runToEnd());

    QCOMPARE(driver.results()->rowCount(), rowCap);
    QCOMPARE(rolesColoursPaths(driver.describeRows(manyPairs)), pairRows(0, rowCap / 2));
    QVERIFY(driver.rowsComplete());
    // A later batch may bring the notice again; it never says anything else.
    QVERIFY(answerer.seenCount() >= 1);
    for (const QString &text : answerer.seenTexts())
        QCOMPARE(text, rowCapNotice());
    for (const QString &title : answerer.seenTitles())
        QCOMPARE(title, QStringLiteral("温馨提示"));
    QCOMPARE(driver.progress()->value(), 100);
    QVERIFY(!driver.button("stopBtn")->isEnabled());
    QVERIFY(driver.button("runBtn")->isEnabled());
}

// One row per slice: the event loop runs between the rows of one batch, and
// the table still ends up as the search stored it.
void TestLongSearch::rowsGoInOverSeveralTurns()
{
    const OneRowPerTurn oneRowPerTurn;
    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    driver.addFolder(somePairs);
    // Batches hold whole groups of two: an odd count is only ever seen
    // between the rows of one batch.
    bool oddSeen = false;
    // The bar reaches 100 with the last row and "终止" goes off with it: on
    // no turn is one seen without the others.
    bool stopSeenOn = false;
    bool endSeenApart = false;
    QTimer turns;
    turns.setInterval(0);
    connect(&turns, &QTimer::timeout, &window, [&] {
        oddSeen = oddSeen || driver.results()->rowCount() % 2 == 1;
        const bool stopOn = driver.button("stopBtn")->isEnabled();
        const bool full = driver.progress()->value() == 100;
        stopSeenOn = stopSeenOn || stopOn;
        endSeenApart = endSeenApart || (full && (stopOn || driver.rowsWaiting()))
            || (stopSeenOn && !stopOn && !full);
    });
    turns.start();

    const bool ended = driver.runToEnd();
    turns.stop();

    QVERIFY(ended);
    QVERIFY(oddSeen);
    QVERIFY(stopSeenOn);
    QVERIFY(!endSeenApart);
    QCOMPARE(rolesColoursPaths(driver.describeRows(somePairs)), pairRows(0, 100));
    QVERIFY(driver.rowsComplete());
    QCOMPARE(driver.progress()->text(),
             QStringLiteral("查找完成：已找到 100 组共 200 个重复文件，可释放 1000 B"));
    QVERIFY(!driver.button("stopBtn")->isEnabled());
    QVERIFY(driver.button("runBtn")->isEnabled());
    QCOMPARE(answerer.seenCount(), 0);
}

void TestLongSearch::stopMidway()
{
    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    driver.addFolder(manyPairs);

    driver.button("runBtn")->click();
    WorkerFind *worker = driver.runningWorker();
    QVERIFY(worker);
    SearchHold hold(worker);
    QTRY_VERIFY_WITH_TIMEOUT(
        hold.holding() && driver.results()->rowCount() > 0 && !driver.rowsWaiting(), 30000);
    QVERIFY(driver.button("stopBtn")->isEnabled());
    const int shownBeforeStop = driver.results()->rowCount();

    // One search at a time: the run button waits for the end.
    QVERIFY(!driver.button("runBtn")->isEnabled());
    driver.button("runBtn")->click();
    QCOMPARE(window.findChildren<WorkerFind *>(), QList<WorkerFind *>{worker});

    driver.button("stopBtn")->click();
    QVERIFY(driver.waitForEnd());

    // Ended early, well before the cap, with what it had found shown whole.
    const int shown = driver.results()->rowCount();
    QVERIFY2(shown >= shownBeforeStop && shown < rowCap, qPrintable(QString::number(shown)));
    QCOMPARE(rolesColoursPaths(driver.describeRows(manyPairs)), pairRows(0, shown / 2));
    QVERIFY(driver.rowsComplete());
    QCOMPARE(answerer.seenCount(), 0);
    QCOMPARE(driver.progress()->value(), 100);
    QVERIFY(!driver.button("stopBtn")->isEnabled());
    QVERIFY(driver.button("runBtn")->isEnabled());
}

// "清空" while a search runs leaves it running, but nothing it finds later
// reaches the emptied table or the bar, not its rows, not its summary, not
// the row cap's notice, also when another folder is listed meanwhile; the
// next search shows only what that folder holds.
void TestLongSearch::clearWhileSearching()
{
    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    driver.addFolder(manyPairs);

    driver.button("runBtn")->click();
    QPointer<WorkerFind> worker = driver.runningWorker();
    SearchHold hold(worker);
    QTRY_VERIFY_WITH_TIMEOUT(
        hold.holding() && driver.results()->rowCount() > 0 && !driver.rowsWaiting(), 30000);
    QVERIFY(driver.results()->rowCount() < rowCap);

    const int valueBeforeClear = driver.progress()->value();
    driver.button("clearBtn")->click();
    QCOMPARE(driver.results()->rowCount(), 0);
    QCOMPARE(driver.folders()->rowCount(), 0);
    QVERIFY(window.searchFolders().isEmpty());
    // The clear does not stop the search, nor change the buttons or the bar.
    QCOMPARE(driver.runningWorker(), worker.data());
    QVERIFY(!driver.button("runBtn")->isEnabled());
    QVERIFY(driver.button("stopBtn")->isEnabled());
    QCOMPARE(driver.progress()->value(), valueBeforeClear);
    const QString textAfterClear = driver.progress()->text();

    // A folder listed meanwhile: the rows found after the clear are not its.
    driver.addFolder(somePairs);
    hold.release();
    QVERIFY(driver.waitForEnd());
    QCOMPARE(driver.results()->rowCount(), 0);
    QVERIFY(!driver.rowsWaiting());
    // Neither the row cap's notice nor a summary speaks of what it found.
    QCOMPARE(answerer.seenCount(), 0);
    QCOMPARE(driver.progress()->value(), 100);
    QCOMPARE(driver.progress()->text(), QStringLiteral("100%"));
    QVERIFY(textAfterClear.endsWith(QLatin1Char('%')));
    QVERIFY(driver.button("runBtn")->isEnabled());
    QVERIFY(!driver.button("stopBtn")->isEnabled());

    QVERIFY(driver.runToEnd());
    QCOMPARE(rolesColoursPaths(driver.describeRows(somePairs)), pairRows(0, 100));
    QCOMPARE(driver.results()->rowCount(), 200);
    QCOMPARE(answerer.seenCount(), 0);
}

void TestLongSearch::closeWhileSearching_data()
{
    QTest::addColumn<bool>("destroy");
    QTest::newRow("exit button") << false;
    QTest::newRow("window destroyed") << true;
}

void TestLongSearch::closeWhileSearching()
{
    QFETCH(bool, destroy);
    auto window = std::make_unique<MainWindow>();
    ModalAnswerer answerer;
    WindowDriver driver(*window, answerer);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    driver.addFolder(manyPairs);
    const int threadsBefore = processThreadCount();

    driver.button("runBtn")->click();
    QPointer<WorkerFind> worker = driver.runningWorker();
    QVERIFY(worker);
    std::atomic<bool> finished{false};
    connect(
        worker, &QThread::finished, worker, [&finished] { finished = true; }, Qt::DirectConnection);
    SearchHold hold(worker);
    QTRY_VERIFY_WITH_TIMEOUT(hold.holding(), 30000);

    if (destroy) {
        window.reset();
    } else {
        driver.button("pushButton_5")->click();
        QVERIFY(!window->isVisible());
    }

    // Stopped, and gone once it has ended: the window does not wait for it.
    QTRY_VERIFY_WITH_TIMEOUT(finished, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(worker.isNull(), 10000);
    // Its notices still queued find no search to work on.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    if (window) {
        QVERIFY(!driver.runningWorker());
        QVERIFY(!driver.button("stopBtn")->isEnabled());
        QVERIFY(driver.results()->rowCount() < rowCap);
    }
    // No thread of the search left behind.
    if (threadsBefore > 0)
        QTRY_VERIFY_WITH_TIMEOUT(processThreadCount() <= threadsBefore, 3000);
    QCOMPARE(answerer.seenCount(), 0);
}

// The notices a closed window's search left queued reach the search started
// after it, and must not be taken for its own: the second search ends with
// all its rows.
void TestLongSearch::searchAgainAfterClosing()
{
    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    driver.addFolder(somePairs);

    driver.button("runBtn")->click();
    QPointer<WorkerFind> first = driver.runningWorker();
    QVERIFY(first);
    {
        SearchHold hold(first);
        QTRY_VERIFY_WITH_TIMEOUT(hold.holding(), 30000);
        driver.button("pushButton_5")->click();
    }
    QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), 10000);

    // Shown and started again before the first search's last notices are
    // delivered.
    window.show();
    driver.button("runBtn")->click();
    QVERIFY(driver.runningWorker());
    QVERIFY(driver.waitForEnd());

    // The group colours go on from the rows the first search put in.
    QCOMPARE(rolesPaths(driver.describeRows(somePairs)), rolesPaths(pairRows(0, 100)));
    QVERIFY(driver.rowsComplete());
    QCOMPARE(driver.progress()->value(), 100);
    QCOMPARE(answerer.seenCount(), 0);
}

QTEST_MAIN(TestLongSearch)
#include "tst_longsearch.moc"
