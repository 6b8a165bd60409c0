// The results table while rows go in, driven through the main window: what
// the user aims at (the row under a click, the row the keys act on) stays
// put, and the bar reaches 100 with the last row, when "终止" goes grey.
#include "filesystemfixtures.h"
#include "mainwindow.h"
#include "modalanswerer.h"
#include "pendingrows.h"
#include "resultsmodel.h"
#include "searchclock.h"
#include "testsandbox.h"
#include "trashedfile.h"
#include "windowdriver.h"
#include "resultsview.h"

#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const int pairCount = 150;

// Runs step at every turn of the event loop until it returns true or the
// search has ended with every row in.
bool duringSearch(WindowDriver &driver, const std::function<bool()> &step)
{
    bool done = false;
    QTimer turns;
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        if (!done)
            done = step();
    });
    turns.start();
    const bool ended = driver.waitForEnd();
    turns.stop();
    return ended && done;
}

// The first row in view, at least `from` rows from the top, whose trash
// button can be pressed.
int memberInView(const ResultsView *table, int from)
{
    for (int row = qMax(0, table->rowAt(0)) + from; row < table->rowCount(); ++row) {
        const QRect cell = table->visualRect(table->model()->index(row, 0));
        if (!table->viewport()->rect().contains(cell))
            return -1;
        if (!table->isRowHidden(row) && !table->resultsModel()->isLocked(row))
            return row;
    }
    return -1;
}

} // namespace

class TestTableHold : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void aimedRowsStayPut();
    void barFullWithTheLastRow_data();
    void barFullWithTheLastRow();

private:
    std::unique_ptr<TestSandbox> sandbox;
    QString pairs;
    int budget = 0;
};

void TestTableHold::initTestCase()
{
    sandbox = std::make_unique<TestSandbox>();
    pairs = sandbox->makeFolder(QStringLiteral("pairs"));
    QVERIFY(writePairs(pairs, pairCount));
    SearchClock::setOffsetMsecs(10000);
    // One row per turn of the event loop: rows keep going in while the
    // test clicks and presses keys.
    budget = PendingRows::sliceBudgetMsecs();
    PendingRows::setSliceBudgetMsecs(0);
}

void TestTableHold::cleanupTestCase()
{
    PendingRows::setSliceBudgetMsecs(budget);
    SearchClock::setOffsetMsecs(0);
}

void TestTableHold::aimedRowsStayPut()
{
    if (runsUnderWine())
        QSKIP(noBinUnderWine());
    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    window.resize(900, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Files of its own: two of them go to the bin.
    const QString folder = sandbox->makeFolder(QStringLiteral("aimed"));
    QVERIFY(writePairs(folder, pairCount));
    driver.addFolder(folder);
    ResultsView *table = driver.results();

    QString clickedPath;
    QString keyedPath;
    QString keyedNext;
    QString afterDelete;
    int keyedY = -1;
    int step = 0;
    driver.button("runBtn")->click();
    const bool done = duringSearch(driver, [&] {
        if (!driver.rowsWaiting())
            return false;
        const int rows = table->rowCount();
        if (step == 0 && rows >= 12) {
            // A click on the path of a row: the keys act there from now on.
            const int row = memberInView(table, 3);
            if (row < 0)
                return false;
            keyedPath = driver.pathAt(row);
            keyedY = table->rowViewportPosition(row);
            const QRect cell = table->visualRect(table->model()->index(row, 1));
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
            step = 1;
        } else if (step == 1 && rows >= 40) {
            // Rows went in; the row is where it was and still current.
            const int row = table->currentIndex().row();
            if (driver.pathAt(row) != keyedPath || table->rowViewportPosition(row) != keyedY) {
                keyedNext = QStringLiteral("moved");
                return true;
            }
            keyedNext = driver.pathAt(row + 1);
            QTest::keyClick(table, Qt::Key_Delete);
            step = 2;
        } else if (step == 2 && rows >= 70) {
            // After Delete the keys act on the row that took its place.
            afterDelete = driver.pathAt(table->currentIndex().row());
            // A click on a trash button in view moves that row's file.
            const int row = memberInView(table, 1);
            if (row < 0)
                return false;
            clickedPath = driver.pathAt(row);
            driver.trashButton(row).click();
            return true;
        }
        return false;
    });
    QVERIFY(done);
    QCOMPARE(keyedNext == QStringLiteral("moved"), false);
    QCOMPARE(table->rowCount(), 2 * pairCount);

    QStringList trashed;
    for (const TrashedFile &file : trashedFiles(sandbox->dataHome() + QStringLiteral("/Trash")))
        trashed << file.originalPath;
    trashed.sort();
    QStringList aimed{keyedPath, clickedPath};
    aimed.sort();
    QCOMPARE(trashed, aimed);
    for (int row = 0; row < table->rowCount(); ++row)
        QCOMPARE(table->isRowHidden(row), aimed.contains(driver.pathAt(row)));
    QCOMPARE(afterDelete, keyedNext);
}

void TestTableHold::barFullWithTheLastRow_data()
{
    QTest::addColumn<bool>("stop");
    QTest::newRow("search ends") << false;
    QTest::newRow("终止 while rows go in") << true;
}

void TestTableHold::barFullWithTheLastRow()
{
    QFETCH(bool, stop);
    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    driver.addFolder(pairs);
    QPushButton *stopBtn = driver.button("stopBtn");
    int rowsAtFull = -1;
    bool waitingAtFull = true;
    bool stopEnabledAtFull = true;
    int fullCount = 0;
    connect(driver.progress(), &QProgressBar::valueChanged, &window, [&](int value) {
        if (value != 100)
            return;
        ++fullCount;
        rowsAtFull = driver.results()->rowCount();
        waitingAtFull = driver.rowsWaiting();
        stopEnabledAtFull = stopBtn->isEnabled();
    });

    driver.button("runBtn")->click();
    bool pressed = false;
    const bool ended = duringSearch(driver, [&] {
        if (!stop || !driver.rowsWaiting() || driver.results()->rowCount() < 10
            || !stopBtn->isEnabled())
            return !stop;
        stopBtn->click();
        pressed = true;
        return true;
    });
    QVERIFY(ended);
    QCOMPARE(pressed, stop);
    QCOMPARE(fullCount, 1);
    QVERIFY(!waitingAtFull);
    QVERIFY(!stopEnabledAtFull);
    QCOMPARE(rowsAtFull, driver.results()->rowCount());
    if (!stop)
        QCOMPARE(rowsAtFull, 2 * pairCount);
    QVERIFY(driver.rowsComplete());
}

QTEST_MAIN(TestTableHold)
#include "tst_tablehold.moc"
