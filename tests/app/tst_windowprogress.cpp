// The progress bar of the main window during and after a search: its text
// follows the running search, its value the notices, and the line left after
// the end speaks of what the results table holds.
#include "filesystemfixtures.h"
#include "mainwindow.h"
#include "modalanswerer.h"
#include "progresstext.h"
#include "searchclock.h"
#include "searchsettings.h"
#include "searchsession.h"
#include "stalledreads.h"
#include "testhooks.h"
#include "testsandbox.h"
#include "windowdriver.h"
#include "workerfind.h"
#include "resultsview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <new>

namespace {

// Every read of content fails for lack of memory, on whichever thread.
void failReadForLackOfMemory()
{
    throw std::bad_alloc();
}

// Group heads shown, rows shown and the size of the rows that are not heads,
// read off the table; the files left out as the worker counted them.
SearchSummary tableFigures(const WindowDriver &driver, SearchOutcome outcome, qint64 leftOut,
                           qint64 undecodable)
{
    SearchSummary summary;
    summary.outcome = outcome;
    summary.unreadable = leftOut;
    summary.undecodable = undecodable;
    const ResultsView *table = driver.results();
    for (int row = 0; row < table->rowCount(); ++row) {
        ++summary.files;
        const CellControl lock = driver.lockBox(row);
        if (lock && lock->isChecked())
            ++summary.groups;
        else
            summary.duplicateBytes += QFileInfo(driver.pathAt(row)).size();
    }
    return summary;
}

// Shown and active, so that the focus moves as it does for a user.
bool showActive(MainWindow &window)
{
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

} // namespace

class TestWindowProgress : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void textFollowsTheSearch();
    void summaryMatchesTheTable_data();
    void summaryMatchesTheTable();
    void summaryFollowsEachMove();
    void clearAfterTheSearch();
    void justCreatedNamed();
    void damagedSettingsNamed_data();
    void damagedSettingsNamed();
    void outOfMemoryStopsTheSearch();
    void stopAndExitWhileReadHangs();
    void clearWhileTheLastRowsGoIn();
    void focusNeverFallsToExit_data();
    void focusNeverFallsToExit();
    void focusStaysOffExitWhileTakingBack();

private:
    QString folder(const QString &name) const;

    std::unique_ptr<TestSandbox> sandbox;
};

void TestWindowProgress::initTestCase()
{
    sandbox = std::make_unique<TestSandbox>();
    QVERIFY(writePairs(sandbox->makeFolder(QStringLiteral("some")), 100));
    // More rows than the table takes.
    QVERIFY(writePairs(sandbox->makeFolder(QStringLiteral("many")), 600));
    // Four copies and a hidden fifth.
    const QString four = sandbox->makeFolder(QStringLiteral("four"));
    for (const char *name : {"a", "b", "c", "d", ".e"})
        QVERIFY(writeFile(four + QLatin1Char('/') + QLatin1String(name), "copy"));
    const QString unique = sandbox->makeFolder(QStringLiteral("unique"));
    for (int i = 0; i < 5; ++i)
        QVERIFY(writeFile(unique + QStringLiteral("/u%1.txt").arg(i), QByteArray(i + 1, 'u')));
    // A pair, and a file whose name cannot be decoded (where the file system
    // takes one; else one held by another program): left out, and said so.
    const QString leftOut = sandbox->makeFolder(QStringLiteral("leftout"));
    QVERIFY(writeFile(leftOut + QStringLiteral("/p1"), "ok"));
    QVERIFY(writeFile(leftOut + QStringLiteral("/p2"), "ok"));
    if (undecodableNamesPossible()) {
        QVERIFY(makeUndecodableFile(leftOut, QStringLiteral("bad")));
    } else {
        QVERIFY(writeFile(leftOut + QStringLiteral("/held"), "held"));
        QVERIFY(lockAgainstReading(leftOut + QStringLiteral("/held")));
    }
    // Aged instead of waited for: the search leaves out younger files.
    SearchClock::setOffsetMsecs(10000);
}

void TestWindowProgress::cleanupTestCase()
{
    SearchClock::setOffsetMsecs(0);
    // The toolkit cannot name this file to remove it with the sandbox.
    removeUndecodableFile(folder(QStringLiteral("leftout")), QStringLiteral("bad"));
    sandbox.reset();
}

QString TestWindowProgress::folder(const QString &name) const
{
    return sandbox->root() + QLatin1Char('/') + name;
}

// 200 files: the grouping sends a notice every 26 files, the first after
// 13 groups were stored. Held there, the search has sent two notices.
void TestWindowProgress::textFollowsTheSearch()
{
    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    QProgressBar *bar = driver.progress();
    QCOMPARE(bar->text(), QStringLiteral("0%"));
    driver.addFolder(folder(QStringLiteral("some")));

    for (int search = 0; search < 2; ++search) {
        driver.button("runBtn")->click();
        // Whatever the last search left, a new one starts on the percent.
        QCOMPARE(bar->format(), QStringLiteral("%p%"));
        QCOMPARE(bar->text(), QStringLiteral("0%"));
        SearchHold hold(driver.runningWorker());
        QTRY_VERIFY_WITH_TIMEOUT(hold.holding(), 30000);

        QTRY_COMPARE_WITH_TIMEOUT(
            bar->text(), QStringLiteral("正在整理结果：已找到 13 组共 26 个重复文件"), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(bar->value(), 20, 30000);
        // The rows of a notice may go in over a few turns of the event loop.
        QTRY_COMPARE_WITH_TIMEOUT(driver.results()->rowCount(), 26, 30000);
        QVERIFY(!driver.rowsWaiting());

        hold.release();
        QVERIFY(driver.waitForEnd());
        // Nine notices in all: one at the start, seven while grouping, one
        // at the end; then the end notice.
        QCOMPARE(bar->value(), 100);
        QCOMPARE(bar->text(),
                 QStringLiteral("查找完成：已找到 100 组共 200 个重复文件，可释放 1000 B"));
    }
    QCOMPARE(answerer.seenCount(), 0);
}

void TestWindowProgress::summaryMatchesTheTable_data()
{
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("action"); // done while the search is held
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("leftOut");     // files the worker could not use
    QTest::addColumn<int>("undecodable"); // names it could not decode

    QTest::newRow("completed") << "some"
                               << "" << int(SearchOutcome::Completed)
                               << "查找完成：已找到 100 组共 200 个重复文件，可释放 1000 B" << 0
                               << 0;
    QTest::newRow("nothing found")
        << "unique"
        << "" << int(SearchOutcome::Completed) << "查找完成：未找到重复文件" << 0 << 0;
    // The search stores all 600 groups; the table shows 500 of them.
    QTest::newRow("row cap")
        << "many"
        << "" << int(SearchOutcome::RowCapReached)
        << "已达 1000 行上限，查找已停止：已找到 500 组共 1,000 个重复文件，可释放 4.9 KB" << 0
        << 0;
    QTest::newRow("stopped") << "some"
                             << "stopBtn" << int(SearchOutcome::Stopped)
                             << "查找已终止：已找到 13 组共 26 个重复文件，可释放 130 B" << 0 << 0;
    // The search runs on after the clear, and nothing of it speaks over the
    // empty table: not the 87 groups it found after.
    QTest::newRow("cleared while searching")
        << "some"
        << "clearBtn" << int(SearchOutcome::Completed) << "100%" << 0 << 0;
    // Nothing goes in after the clear: no line over the empty table.
    QTest::newRow("stopped, then cleared")
        << "some"
        << "stopBtn,clearBtn" << int(SearchOutcome::Stopped) << "100%" << 0 << 0;
    // A name that cannot be decoded is no file that cannot be read.
    if (undecodableNamesPossible())
        QTest::newRow("name left out")
            << "leftout"
            << "" << int(SearchOutcome::Completed)
            << "查找完成：已找到 1 组共 2 个重复文件，可释放 2 B，1 项名称无法识别，未参与比较" << 0
            << 1;
    else
        QTest::newRow("files left out")
            << "leftout"
            << "" << int(SearchOutcome::Completed)
            << "查找完成：已找到 1 组共 2 个重复文件，可释放 2 B，1 个文件无法读取，未参与比较" << 1
            << 0;
}

void TestWindowProgress::summaryMatchesTheTable()
{
    QFETCH(QString, tree);
    QFETCH(QString, action);
    QFETCH(int, outcome);
    QFETCH(QString, text);
    QFETCH(int, leftOut);
    QFETCH(int, undecodable);

    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    driver.addFolder(folder(tree));

    driver.button("runBtn")->click();
    if (!action.isEmpty()) {
        SearchHold hold(driver.runningWorker());
        QTRY_VERIFY_WITH_TIMEOUT(
            hold.holding() && driver.results()->rowCount() > 0 && !driver.rowsWaiting(), 30000);
        for (const QString &name : action.split(QLatin1Char(',')))
            driver.button(name.toLatin1().constData())->click();
        hold.release();
    }
    QVERIFY(driver.waitForEnd());

    QProgressBar *bar = driver.progress();
    QCOMPARE(bar->value(), 100);
    QCOMPARE(bar->text(), text);
    if (text.endsWith(QLatin1Char('%')))
        QCOMPARE(bar->format(), QStringLiteral("%p%"));
    else
        QCOMPARE(
            bar->text(),
            summaryText(tableFigures(driver, SearchOutcome(outcome), leftOut, undecodable), 1000));
}

// A row's trash button takes its row out of the figures and counts it as
// moved; the file is in the test's own bin.
void TestWindowProgress::summaryFollowsEachMove()
{
    if (runsUnderWine())
        QSKIP(noBinUnderWine());
    const QString pairs = sandbox->makeFolder(QStringLiteral("moved"));
    QVERIFY(writePairs(pairs, 3));
    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    driver.addFolder(pairs);
    QVERIFY(driver.runToEnd());
    QProgressBar *bar = driver.progress();
    QCOMPARE(bar->text(), QStringLiteral("查找完成：已找到 3 组共 6 个重复文件，可释放 30 B"));
    const QString moved = driver.pathAt(1);
    driver.trashButton(1).click();
    // The file goes beside the window's thread.
    QTRY_VERIFY_WITH_TIMEOUT(driver.results()->isRowHidden(1), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!driver.controllerBusy(), 30000);
    QVERIFY(!QFileInfo::exists(moved));
    QVERIFY(
        QFileInfo::exists(sandbox->trashFiles() + QLatin1Char('/') + QFileInfo(moved).fileName()));
    QCOMPARE(bar->text(),
             QStringLiteral("查找完成：已找到 2 组共 4 个重复文件，可释放 20 B，"
                            "已移入回收站 1 个文件（10 B）"));
    QCOMPARE(answerer.seenCount(), 0);
}

void TestWindowProgress::clearAfterTheSearch()
{
    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    driver.addFolder(folder(QStringLiteral("some")));
    QVERIFY(driver.runToEnd());
    QProgressBar *bar = driver.progress();
    QCOMPARE(bar->text(),
             QStringLiteral("查找完成：已找到 100 组共 200 个重复文件，可释放 1000 B"));

    driver.button("clearBtn")->click();
    QCOMPARE(bar->value(), 100);
    QCOMPARE(bar->text(), QStringLiteral("100%"));
}

// Files and folders born in the last two seconds are left out, and the
// summary says how many: a search must not look complete without them.
void TestWindowProgress::justCreatedNamed()
{
    const QString young = sandbox->makeFolder(QStringLiteral("young"));
    QVERIFY(writeFile(young + QStringLiteral("/a.txt"), "same"));
    QVERIFY(writeFile(young + QStringLiteral("/b.txt"), "same"));
    QVERIFY(writeFile(young + QStringLiteral("/sub/c.txt"), "same"));
    // The real clock: the files were made just now.
    SearchClock::setOffsetMsecs(0);
    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    driver.addFolder(young);
    const bool ended = driver.runToEnd();
    SearchClock::setOffsetMsecs(10000);
    QVERIFY(ended);
    QCOMPARE(driver.progress()->text(),
             QStringLiteral("查找完成：未找到重复文件，3 项刚刚创建，未参与比较"));
}

void TestWindowProgress::damagedSettingsNamed_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("text");
    const QString found = QStringLiteral("查找完成：已找到 1 组共 4 个重复文件，可释放 12 B");
    const QString told = QStringLiteral("；设置文件已损坏，已按默认设置查找");
    QTest::newRow("cut in the middle") << QByteArray("{\"contrast\":{\"md5\":tr") << found + told;
    QTest::newRow("pretty-printed over several lines")
        << QByteArray("{\n  \"depth\": {\"all\": false, \"first\": true}\n}\n") << found + told;
    QTest::newRow("a line past 64 KB") << QByteArray(64 * 1024 + 1, ' ') << found + told;
    QTest::newRow("the default document") << QByteArray(
        "{\"admit\":{\"enable\":false,\"ext\":\"\"},\"contrast\":{\"md5\":true,\"name\":false},"
        "\"depth\":{\"all\":true,\"first\":false},\"exclude\":{\"enable\":true,\"ext\":\"\","
        "\"hide\":true,\"lnk\":true,\"sub\":false}}")
                                          << found;
}

// A damaged set.conf: the search runs on the defaults (all copies, hidden
// files skipped), and its end line says so.
void TestWindowProgress::damagedSettingsNamed()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, text);
    QVERIFY(writeFile(searchSettingsFileName(), content));
    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    driver.addFolder(folder(QStringLiteral("four")));
    const bool ended = driver.runToEnd();
    QFile::remove(searchSettingsFileName());
    QVERIFY(ended);
    QCOMPARE(driver.progress()->text(), text);
    QCOMPARE(answerer.seenCount(), 0);
}

// "终止" while a read never returns: the bar says a stop is pending until the
// search ends; "退出" closes the window at once all the same, and the search
// is let go of, to end on its own.
void TestWindowProgress::stopAndExitWhileReadHangs()
{
    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    driver.addFolder(folder(QStringLiteral("some")));
    StalledReads stall;
    driver.button("runBtn")->click();
    QPointer<WorkerFind> worker = driver.runningWorker();
    QVERIFY(worker);
    // "终止" is on from the search's first notice.
    QTRY_VERIFY_WITH_TIMEOUT(stall.stalled() && driver.button("stopBtn")->isEnabled(), 30000);

    driver.button("stopBtn")->click();
    QProgressBar *bar = driver.progress();
    QCOMPARE(bar->text(), QStringLiteral("正在停止…"));
    // The progress text is shown every 100 ms: the pending stop stays.
    QTest::qWait(350);
    QCOMPARE(bar->text(), QStringLiteral("正在停止…"));
    QVERIFY(worker && worker->isRunning());

    QElapsedTimer clock;
    clock.start();
    driver.button("pushButton_5")->click();
    QVERIFY(!window.isVisible());
    // Closing does not wait for the read at all; the bound only leaves room
    // for a slow, loaded machine.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!driver.runningWorker());
    QVERIFY(driver.button("runBtn")->isEnabled());
    // Still held in its read, and no longer the window's.
    QVERIFY(worker && worker->isRunning() && !worker->parent());
    QVERIFY(!endAbandonedWorkers(QDeadlineTimer(50)));

    stall.release();
    QTRY_VERIFY_WITH_TIMEOUT(worker.isNull(), 10000);
    QVERIFY(endAbandonedWorkers(QDeadlineTimer(0)));
    QCOMPARE(answerer.seenCount(), 0);
}

// "清空" once the search itself has ended, while its last rows still go in:
// the search ends with the clear, and the text is the plain percentage, not
// "查找完成：未找到重复文件" over the rows the user has just cleared.
void TestWindowProgress::clearWhileTheLastRowsGoIn()
{
    // The rows lag behind the search.
    const OneRowPerTurn oneRowPerTurn;
    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    driver.addFolder(folder(QStringLiteral("some")));
    bool cleared = false;
    QTimer turns;
    turns.setInterval(0);
    connect(&turns, &QTimer::timeout, &window, [&] {
        WorkerFind *worker = driver.runningWorker();
        if (cleared || !worker || !worker->isFinished())
            return;
        // The search's last notices, its end among them, taken now by the
        // window's search session.
        QCoreApplication::sendPostedEvents(window.findChild<SearchSession *>(), QEvent::MetaCall);
        if (!driver.rowsWaiting() || !driver.runningWorker())
            return;
        driver.button("clearBtn")->click();
        cleared = true;
    });
    turns.start();
    driver.button("runBtn")->click();
    const bool clearedInTime = QTest::qWaitFor([&] { return cleared; }, 30000);
    turns.stop();
    QVERIFY(clearedInTime);

    // Ended with the clear; nothing more goes in.
    QVERIFY(!driver.runningWorker());
    QVERIFY(!driver.rowsWaiting());
    QVERIFY(driver.button("runBtn")->isEnabled());
    QVERIFY(!driver.button("stopBtn")->isEnabled());
    QCOMPARE(driver.results()->rowCount(), 0);
    QProgressBar *bar = driver.progress();
    QCOMPARE(bar->value(), 100);
    QCOMPARE(bar->text(), QStringLiteral("100%"));
    QCOMPARE(answerer.seenCount(), 0);
}

void TestWindowProgress::focusNeverFallsToExit_data()
{
    QTest::addColumn<bool>("stop");
    QTest::newRow("search ends by itself") << false;
    QTest::newRow("stopped with Space on 终止") << true;
}

// "查找" and "终止" are disabled in turn; the toolkit would hand the focus to
// the next widget, "退出", and one more Space would quit.
void TestWindowProgress::focusNeverFallsToExit()
{
    QFETCH(bool, stop);
    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    driver.addFolder(folder(QStringLiteral("some")));
    QVERIFY(showActive(window));
    QPushButton *run = driver.button("runBtn");
    QPushButton *stopButton = driver.button("stopBtn");
    QPushButton *exit = driver.button("pushButton_5");

    for (int search = 0; search < 2; ++search) {
        run->setFocus();
        QCOMPARE(QApplication::focusWidget(), run);
        QTest::keyClick(run, Qt::Key_Space);
        QVERIFY(driver.runningWorker());
        QVERIFY(QApplication::focusWidget() != exit);
        SearchHold hold(driver.runningWorker());
        QTRY_VERIFY_WITH_TIMEOUT(hold.holding(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), stopButton, 30000);
        if (stop)
            QTest::keyClick(stopButton, Qt::Key_Space);
        hold.release();
        QVERIFY(driver.waitForEnd());
        QVERIFY(!stopButton->isEnabled());
        QCOMPARE(QApplication::focusWidget(), run);
        QVERIFY(window.isVisible());
    }
    // Space again searches again, it does not quit.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(driver.waitForEnd());
    QVERIFY(window.isVisible());
    QCOMPARE(answerer.seenCount(), 0);
}

// Ctrl+Z with the focus on "查找": the taking back disables it for a while.
void TestWindowProgress::focusStaysOffExitWhileTakingBack()
{
    if (runsUnderWine())
        QSKIP(noBinUnderWine());
    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    driver.addFolder(folder(QStringLiteral("some")));
    QVERIFY(showActive(window));
    QVERIFY(driver.runToEnd());
    const QString moved = driver.pathAt(1);
    driver.trashButton(1)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(moved), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!driver.controllerBusy(), 30000);

    answerer.setHandler([](QWidget *modal) {
        if (!ModalAnswerer::pressButton(modal, QStringLiteral("是"))
            && !ModalAnswerer::pressButton(modal, QStringLiteral("确定")))
            ModalAnswerer::dismiss(modal);
    });
    QPushButton *run = driver.button("runBtn");
    QPushButton *exit = driver.button("pushButton_5");
    run->setFocus();
    QList<QWidget *> focusSeen;
    QObject::connect(qApp, &QApplication::focusChanged, &window, [&](QWidget *, QWidget *now) {
        if (now && window.isAncestorOf(now))
            focusSeen << now;
    });
    QTest::keyClick(run, Qt::Key_Z, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(moved), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(run->isEnabled(), 30000);
    QVERIFY(!focusSeen.contains(exit));
    // A notice box may have had the focus since; the window's own focus
    // child is what it gets back.
    QCOMPARE(window.focusWidget(), run);
}

// Out of memory in the search: it stops, the bar says why, and the window
// goes on, ready for another search.
void TestWindowProgress::outOfMemoryStopsTheSearch()
{
    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    driver.addFolder(folder(QStringLiteral("some")));
    setReadHook(&failReadForLackOfMemory);
    driver.button("runBtn")->click();
    const bool ended = driver.waitForEnd();
    setReadHook(nullptr);
    QVERIFY(ended);
    QCOMPARE(driver.progress()->text(),
             QStringLiteral("系统资源不足，查找已停止：尚未找到重复文件"));
    QVERIFY(driver.button("runBtn")->isEnabled());
    QVERIFY(driver.runToEnd());
    QCOMPARE(driver.progress()->text(),
             QStringLiteral("查找完成：已找到 100 组共 200 个重复文件，可释放 1000 B"));
}

QTEST_MAIN(TestWindowProgress)
#include "tst_windowprogress.moc"
