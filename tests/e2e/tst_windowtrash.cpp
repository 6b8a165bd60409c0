/*
 * Drives a real main window over folders of paired files and compares four things after a move to
 * the bin: the files on disk, the bin's records, the table's rows and the texts shown. One sandbox
 * serves the whole run, and the tests that use prepared pairs have a folder each, so moved files
 * do not disturb another test. Boxes are modal, so the handler that answers them is set before the
 * move starts. To look at a search or a move half-way, SearchHold or HeldBinMove stops it at a
 * known point until the test releases it. Moves finish on later turns of the event loop, which is
 * why results are waited for and not read at once.
 */
#include "filesystemfixtures.h"
#include "heldbinmove.h"
#include "mainwindow.h"
#include "modalanswerer.h"
#include "resulttrashcontroller.h"
#include "searchsettings.h"
#include "searchclock.h"
#include "testsandbox.h"
#include "trashedfile.h"
#include "windowdriver.h"
#include "resultsview.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

const QString bulkText = QStringLiteral("将所有未锁定的文件移入回收站");
// The text while there is nothing to undo. After a move a count is added to it, so the tests get
// this action from the controller and not by its text.
const QString undoText = QStringLiteral("撤销上次移入回收站");

// Picks the action with this text from the next context menu.
class MenuPick : public QObject
{
public:
    // Build this before the menu opens. The test is held inside the menu's own event loop until it
    // closes, so the choice has to come from a timer that ticks in there.
    explicit MenuPick(const QString &text)
    {
        timer.setInterval(20);
        connect(&timer, &QTimer::timeout, this, [this, text] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            tipsVisible = menu->toolTipsVisible();
            for (QAction *action : menu->actions()) {
                if (action->text() == text) {
                    enabled = action->isEnabled();
                    // Return triggers the active action. When the action is off or not in the
                    // menu, enabled stays false and Escape closes the menu instead, so the test
                    // cannot hang on it.
                    menu->setActiveAction(action);
                }
            }
            QTest::keyClick(menu, enabled ? Qt::Key_Return : Qt::Key_Escape);
            // One menu per object: a second one would find the timer stopped.
            timer.stop();
        });
        timer.start();
    }

    // Also false when no menu came up or none of its actions had the text.
    bool enabled = false;
    bool tipsVisible = false;

private:
    QTimer timer;
};

} // namespace

// The window's side of moving every unlocked copy and taking it back: the
// path cell's menu, Ctrl+Z, the progress text, "终止", and what a search or
// "清空" does to them.
class TestWindowTrash : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void actionsWaitForTheSearch();
    void actionsWaitForRowsStillGoingIn();
    // Slots run in the order declared here, and this test ends by checking that the bin is empty.
    // Tests that leave files in the bin therefore have to stay below it.
    void bulkMoveFromTheMenuAndCtrlZ();
    void stopEndsTheMoveAfterTheCurrentFile();
    void quitEndsTheMoveAfterTheCurrentFile();
    void clearAndSearchForgetTheMove_data();
    void clearAndSearchForgetTheMove();
    void byNameOnlyCopiesGo();

private:
    QString pairsFolder(const QString &name) const { return sandbox->root() + "/pairs/" + name; }
    QAction *action(MainWindow &window, const QString &text) const;
    ResultTrashController *controllerOf(MainWindow &window) const;
    void openWindow(MainWindow &window, WindowDriver &driver, const QString &folder);
    void pressCtrlZ(MainWindow &window);
    bool inBin(const QString &path) const;
    QStringList filesOf(const QString &folder, const QString &suffix) const;
    // The path of the second copy the bulk move sends, in table order.
    QString secondCopy(WindowDriver &driver) const;

    std::unique_ptr<TestSandbox> sandbox;
};

void TestWindowTrash::initTestCase()
{
    sandbox = std::make_unique<TestSandbox>();
    // Folder name and number of pairs; each pair is two files, so "held" shows 6 rows and
    // "trickle" 60. The counts checked in the tests follow from these.
    const QList<QPair<QString, int>> fixtures = {{"held", 3},  {"trickle", 30}, {"menu", 3},
                                                 {"stop", 40}, {"quit", 40},    {"clear", 2},
                                                 {"search", 2}};
    for (const auto &fixture : fixtures) {
        sandbox->makeFolder("pairs/" + fixture.first);
        QVERIFY(writePairs(pairsFolder(fixture.first), fixture.second));
    }
    // The search leaves out files younger than two seconds; age these instead
    // of waiting.
    SearchClock::setOffsetMsecs(10000);
}

void TestWindowTrash::cleanup()
{
    // Runs after every test, failed ones too, so the by-name settings one test saves do not reach
    // another window.
    QFile::remove(searchSettingsFileName());
}

// Compares the whole text and gives null when nothing matches, so an action whose text changes
// with the state cannot be relied on here.
QAction *TestWindowTrash::action(MainWindow &window, const QString &text) const
{
    for (QAction *candidate : window.findChildren<QAction *>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

ResultTrashController *TestWindowTrash::controllerOf(MainWindow &window) const
{
    return window.findChild<ResultTrashController *>();
}

void TestWindowTrash::openWindow(MainWindow &window, WindowDriver &driver, const QString &folder)
{
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    driver.addFolder(folder);
}

// A window shortcut works in the active window; the notice boxes just closed
// leave none active offscreen.
void TestWindowTrash::pressCtrlZ(MainWindow &window)
{
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
}

// Goes by the recorded original path and not by file name: the folders hold files of the same
// names, such as g0000-b.txt, and the bin keeps those of earlier tests.
bool TestWindowTrash::inBin(const QString &path) const
{
    for (const TrashedFile &file : trashedFiles(sandbox->dataHome() + "/Trash")) {
        if (file.originalPath == path)
            return true;
    }
    return false;
}

// Reads the disk and not the table, so it can show a file still there whose row is hidden, or the
// other way round.
QStringList TestWindowTrash::filesOf(const QString &folder, const QString &suffix) const
{
    QStringList paths;
    for (const QString &name : folderEntries(folder)) {
        if (name.endsWith(suffix))
            paths << folder + "/" + name;
    }
    return paths;
}

void TestWindowTrash::actionsWaitForTheSearch()
{
    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    openWindow(window, driver, pairsFolder("held"));
    QAction *bulk = action(window, bulkText);
    QAction *undo = controllerOf(window)->undoAction();
    QVERIFY(bulk && undo);
    QCOMPARE(undo->text(), undoText);
    QCOMPARE(undo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));

    driver.button("runBtn")->click();
    // The worker exists only once the button is pressed, and the hold has to be attached before it
    // reaches the grouping stage, so nothing may come between these lines.
    SearchHold hold(driver.runningWorker());
    QTRY_VERIFY_WITH_TIMEOUT(hold.holding(), 30000);
    QVERIFY(!bulk->isEnabled());
    QVERIFY(!undo->isEnabled());
    // Called directly, past the disabled action: the controller itself has to refuse, and no
    // question may appear.
    controllerOf(window)->trashUnlocked();
    QCOMPARE(answerer.seenCount(), 0);

    hold.release();
    QVERIFY(driver.waitForEnd());
    QVERIFY(bulk->isEnabled());
    QVERIFY(!undo->isEnabled()); // nothing to take back yet
    QCOMPARE(driver.results()->rowCount(), 6);
}

// One row per slice: the search's rows go in over many turns of the event
// loop, and on none of them can a move start.
void TestWindowTrash::actionsWaitForRowsStillGoingIn()
{
    // Made before the window so that it outlives it; the former slice budget comes back when the
    // test ends, however it ends.
    const OneRowPerTurn oneRowPerTurn;
    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    openWindow(window, driver, pairsFolder("trickle"));
    QAction *bulk = action(window, bulkText);
    bool waitingSeen = false;
    bool enabledWhileWaiting = false;
    QTimer turns;
    // An interval of 0 fires on each turn of the event loop, so the action is looked at between
    // one slice of rows and the next.
    turns.setInterval(0);
    connect(&turns, &QTimer::timeout, &window, [&] {
        if (!driver.rowsWaiting())
            return;
        // Proves that some turn did see rows waiting; without it the test would also pass if they
        // all went in at once.
        waitingSeen = true;
        enabledWhileWaiting = enabledWhileWaiting || bulk->isEnabled();
    });
    turns.start();

    // Kept in a variable so that the timer is stopped before the first check can leave the
    // function.
    const bool ended = driver.runToEnd();
    turns.stop();

    QVERIFY(ended);
    QVERIFY(waitingSeen);
    QVERIFY(!enabledWhileWaiting);
    QVERIFY(bulk->isEnabled());
    QCOMPARE(driver.results()->rowCount(), 60);
}

void TestWindowTrash::bulkMoveFromTheMenuAndCtrlZ()
{
    if (runsUnderWine())
        QSKIP(noBinUnderWine());
    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    openWindow(window, driver, pairsFolder("menu"));
    QVERIFY(driver.runToEnd());
    ResultsView *table = driver.results();
    QCOMPARE(table->rowCount(), 6);
    // Kept because the undo has to bring back this same summary, with its own note added at the
    // end.
    const QString summaryBefore = driver.progress()->format();
    QStringList progress;
    // Collects what the bar shows, not the signal's argument, so the text is checked where the
    // user reads it.
    connect(controllerOf(window), &ResultTrashController::progressTextChanged, &window,
            [&](const QString &) { progress << driver.progress()->format(); });
    // Says yes to the question. The report that follows has no such button, so it is dismissed.
    answerer.setHandler([](QWidget *modal) {
        if (!ModalAnswerer::pressButton(modal, QStringLiteral("是")))
            ModalAnswerer::dismiss(modal);
    });

    MenuPick pick(bulkText);
    const int pathColumn = driver.column(QStringLiteral("路径（双击或右键打开）"));
    const QPoint cell = table->visualRect(table->model()->index(0, pathColumn)).center();
    // The position is in the viewport's coordinates, as visualRect gives it, and the event goes to
    // the viewport to match.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, cell,
                                table->viewport()->mapToGlobal(cell));
    // The undo item's tip says why it is off.
    QCOMPARE(controllerOf(window)->undoAction()->toolTip(), QStringLiteral("没有可撤销的操作"));
    QApplication::sendEvent(table->viewport(), &menuEvent);
    QVERIFY(pick.enabled);
    QVERIFY(pick.tipsVisible);
    // One box asks and one reports; the report comes last, so the count of 2 also marks the end of
    // the move.
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seenCount(), 2, 30000);
    QVERIFY(!controllerOf(window)->isBusy());

    QVERIFY(answerer.seenTexts().first().startsWith(QStringLiteral("将 3 个未锁定的文件")));
    QVERIFY(answerer.seenTexts().last().startsWith(QStringLiteral("已移入回收站：3 个文件")));
    QCOMPARE(progress.last(), QStringLiteral("正在移入回收站：3 / 3"));
    // The summary counts what is left, and what went: a file shown alone is
    // no duplicate.
    QCOMPARE(driver.progress()->format(),
             QStringLiteral("查找完成：已无重复文件，已移入回收站 3 个文件（30 B）"));
    QVERIFY(!driver.button("stopBtn")->isEnabled());
    QVERIFY(driver.button("runBtn")->isEnabled());
    const QStringList copies = filesOf(pairsFolder("menu"), "-b.txt");
    QVERIFY(copies.isEmpty());
    // Three views have to agree for each row: it is hidden exactly when it is a "-b.txt" copy, and
    // exactly then its file is in the bin.
    for (int row = 0; row < table->rowCount(); ++row) {
        const bool copy = driver.pathAt(row).endsWith("-b.txt");
        QCOMPARE(table->isRowHidden(row), copy);
        QCOMPARE(inBin(driver.pathAt(row)), copy);
    }

    QCOMPARE(controllerOf(window)->undoAction()->text(),
             QStringLiteral("撤销上次移入回收站（3 个文件）"));

    // All back: the bar says so after the summary, and no box.
    pressCtrlZ(window);
    QTRY_COMPARE_WITH_TIMEOUT(driver.progress()->format(),
                              summaryBefore + QStringLiteral("，已移回原处 3 个文件"), 30000);
    QVERIFY(!controllerOf(window)->isBusy());
    // Still the two boxes of the move: taking everything back opens none.
    QCOMPARE(answerer.seenCount(), 2);
    QCOMPARE(filesOf(pairsFolder("menu"), "-b.txt").size(), 3);
    for (int row = 0; row < table->rowCount(); ++row) {
        QVERIFY(!table->isRowHidden(row));
        QVERIFY(!inBin(driver.pathAt(row)));
    }
    QVERIFY(!controllerOf(window)->undoAction()->isEnabled());
    // The records must go along with the files. This holds for the whole bin because no test
    // before this one moves anything.
    QVERIFY(folderEntries(sandbox->trashInfo()).isEmpty());
}

// Only rows ending in "-b.txt" are counted, as the increment is reached just for them. The result
// is empty when there are fewer than two. Holding the second copy means one file has already gone
// when the move stops.
QString TestWindowTrash::secondCopy(WindowDriver &driver) const
{
    int copies = 0;
    for (int row = 0; row < driver.results()->rowCount(); ++row) {
        if (driver.pathAt(row).endsWith("-b.txt") && ++copies == 2)
            return driver.pathAt(row);
    }
    return QString();
}

// "终止" while the disk holds a file's move: the window answers at once and
// says it is stopping; the file on its way goes and no other.
void TestWindowTrash::stopEndsTheMoveAfterTheCurrentFile()
{
    if (runsUnderWine())
        QSKIP(noBinUnderWine());
    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    openWindow(window, driver, pairsFolder("stop"));
    QVERIFY(driver.runToEnd());
    QPushButton *stop = driver.button("stopBtn");
    answerer.setHandler([](QWidget *modal) {
        if (!ModalAnswerer::pressButton(modal, QStringLiteral("是")))
            ModalAnswerer::dismiss(modal);
    });
    // Made before the move starts; afterwards the second file might already be past.
    HeldBinMove held(secondCopy(driver));

    action(window, bulkText)->trigger();
    QVERIFY(held.waitUntilHolding());
    QVERIFY(stop->isEnabled());
    QVERIFY(!driver.button("runBtn")->isEnabled());
    stop->click();
    QCOMPARE(driver.progress()->format(), QStringLiteral("正在停止…"));
    bool answered = false;
    // Runs only if the window's event loop turns while the file is still held, which shows that
    // the move does not block the window.
    QTimer::singleShot(0, &window, [&] { answered = held.isHolding(); });
    QTRY_VERIFY_WITH_TIMEOUT(answered, 30000);
    held.release();
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seenCount(), 2, 30000);

    QVERIFY(!held.timedOut());
    QCOMPARE(held.pathsAfterRelease(), QStringList());
    QVERIFY(!stop->isEnabled());
    // Of 40 copies the first had gone and the held one was let through, which leaves 38; the same
    // two rows are hidden below.
    QCOMPARE(filesOf(pairsFolder("stop"), "-b.txt").size(), 38);
    QVERIFY(answerer.seenTexts().last().contains(QStringLiteral("已终止：其余 38 个文件未移动")));
    int hidden = 0;
    for (int row = 0; row < driver.results()->rowCount(); ++row)
        hidden += driver.results()->isRowHidden(row) ? 1 : 0;
    QCOMPARE(hidden, 2);

    pressCtrlZ(window);
    // The undo after a stopped move covers just the two that went: 38 + 2 = 40.
    QTRY_COMPARE_WITH_TIMEOUT(filesOf(pairsFolder("stop"), "-b.txt").size(), 40, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!controllerOf(window)->isBusy(), 30000);
    QCOMPARE(answerer.seenCount(), 2);
}

// Closing the window during a move ("退出" does the same): the move ends
// after the file in progress before the window is gone, and nothing moves
// after it.
void TestWindowTrash::quitEndsTheMoveAfterTheCurrentFile()
{
    if (runsUnderWine())
        QSKIP(noBinUnderWine());
    // On the heap so that the window can be destroyed in the middle of the test. The driver refers
    // to the window and is therefore reset first.
    auto window = std::make_unique<MainWindow>();
    ModalAnswerer answerer;
    auto driver = std::make_unique<WindowDriver>(*window, answerer);
    openWindow(*window, *driver, pairsFolder("quit"));
    QVERIFY(driver->runToEnd());
    answerer.setHandler([](QWidget *modal) {
        if (!ModalAnswerer::pressButton(modal, QStringLiteral("是")))
            ModalAnswerer::dismiss(modal);
    });
    HeldBinMove held(secondCopy(*driver));
    action(*window, bulkText)->trigger();
    QVERIFY(held.waitUntilHolding());

    window->close();
    // Arranged in advance because destroying the window waits for the held file, and this thread
    // could not release it meanwhile.
    held.releaseLater(200);
    driver.reset();
    window.reset();
    // Leaves time for a move that wrongly went on to show itself in the checks below.
    QTest::qWait(100);

    QVERIFY(!held.timedOut());
    QCOMPARE(held.pathsAfterRelease(), QStringList());
    QCOMPARE(filesOf(pairsFolder("quit"), "-b.txt").size(), 38);
    // Just the question: a window being closed shows no report.
    QCOMPARE(answerer.seenCount(), 1);
}

void TestWindowTrash::clearAndSearchForgetTheMove_data()
{
    QTest::addColumn<QString>("folder");
    // The object name of the button to press after the move.
    QTest::addColumn<QString>("press");
    QTest::newRow("清空") << "clear"
                          << "clearBtn";
    QTest::newRow("a new search") << "search"
                                  << "runBtn";
}

void TestWindowTrash::clearAndSearchForgetTheMove()
{
    QFETCH(QString, folder);
    QFETCH(QString, press);
    if (runsUnderWine())
        QSKIP(noBinUnderWine());
    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    openWindow(window, driver, pairsFolder(folder));
    QVERIFY(driver.runToEnd());
    // Which file of a pair comes first in the table is not assumed, so the first copy is looked
    // for.
    int copyRow = 0;
    while (!driver.pathAt(copyRow).endsWith("-b.txt"))
        ++copyRow;
    const QString copy = driver.pathAt(copyRow);
    driver.trashButton(copyRow)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!controllerOf(window)->isBusy(), 30000);
    QVERIFY(inBin(copy));
    QAction *undo = controllerOf(window)->undoAction();
    QVERIFY(undo->isEnabled());

    driver.button(qPrintable(press))->click();
    // Checked before the event loop turns again, so the undo has to go off within the click
    // itself. The second check makes sure that the end of a search does not turn it back on.
    QVERIFY(!undo->isEnabled());
    QVERIFY(driver.waitForEnd());
    QVERIFY(!undo->isEnabled());
    pressCtrlZ(window);
    QCoreApplication::processEvents();

    // The shortcut must have done nothing: the file is still in the bin and not back in its place.
    QVERIFY(!QFileInfo::exists(copy));
    QVERIFY(inBin(copy));
    QCOMPARE(answerer.seenCount(), 0);
}

// Files found by name only share it: the summary says so and offers no
// space to free, and the bulk move sends only what equals a kept file.
void TestWindowTrash::byNameOnlyCopiesGo()
{
    if (runsUnderWine())
        QSKIP(noBinUnderWine());
    const QString folder = sandbox->makeFolder("names");
    // Two groups by name: the a.txt files differ ("3" and "4"), the b.txt files are equal. Only
    // the second group has a copy that may go.
    const QList<QPair<QString, QByteArray>> files = {
        {"p/a.txt", "3"}, {"p/b.txt", "x"}, {"q/a.txt", "4"}, {"q/b.txt", "x"}};
    for (const auto &file : files)
        QVERIFY(writeFile(folder + "/" + file.first, file.second));
    // Saved before the window is built, so its search compares names and not content.
    QVERIFY(saveNameSearchSettings());
    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    openWindow(window, driver, folder);
    QVERIFY(driver.runToEnd());
    QCOMPARE(driver.results()->rowCount(), 4);
    QCOMPARE(driver.progress()->format(), QStringLiteral("查找完成：已找到 2 组共 4 个同名文件"));
    answerer.setHandler([](QWidget *modal) {
        if (!ModalAnswerer::pressButton(modal, QStringLiteral("是")))
            ModalAnswerer::dismiss(modal);
    });

    controllerOf(window)->trashUnlocked();
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seenCount(), 2, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!controllerOf(window)->isBusy(), 30000);

    QVERIFY(answerer.seenTexts().first().contains(QStringLiteral("这些文件只是同名")));
    QVERIFY(answerer.seenTexts().last().contains(QStringLiteral("内容不同：1 个文件")));
    // q/a.txt stays as its content differs from the kept file. q/b.txt goes, and its group then
    // has one file, so the summary falls from 2 groups to 1, with 1 B moved.
    QVERIFY(QFileInfo(folder + "/q/a.txt").isFile());
    QVERIFY(!inBin(folder + "/q/a.txt"));
    QVERIFY(!QFileInfo::exists(folder + "/q/b.txt"));
    QVERIFY(inBin(folder + "/q/b.txt"));
    QCOMPARE(driver.progress()->format(),
             QStringLiteral("查找完成：已找到 1 组共 2 个同名文件，已移入回收站 1 个文件（1 B）"));
}

QTEST_MAIN(TestWindowTrash)
#include "tst_windowtrash.moc"
