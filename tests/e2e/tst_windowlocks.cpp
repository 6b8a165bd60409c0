// "按规则锁定" and the folder locks through the window: the path cell's menu
// opened with Shift+F10 on the current row, the locks and trash buttons they
// leave, and their absence while a search runs.
#include "mainwindow.h"
#include "menuwalk.h"
#include "modalanswerer.h"
#include "searchclock.h"
#include "testsandbox.h"
#include "windowdriver.h"
#include "resultsview.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// The whole top menu in order, as MenuWalk writes it down: "-" for a separator and " (off)" after
// an entry that can't be picked. Taking back is off as nothing has been moved to the bin.
const QStringList topItems = {"打开文件夹",
                              "-",
                              "将所有未锁定的文件移入回收站",
                              "撤销上次移入回收站 (off)",
                              "-",
                              "按规则锁定",
                              "锁定此文件夹中的所有文件",
                              "取消锁定此文件夹中的所有文件",
                              "-",
                              "排除此文件夹",
                              "-",
                              "按可释放空间排序",
                              "按查找顺序排列",
                              "-",
                              "导出结果…"};
// The submenu under "按规则锁定", which a walk lists second, after the top menu.
const QStringList ruleItems = {"保留最新的文件", "保留最旧的文件", "保留路径最短的文件",
                               "保留第一个文件夹中的文件", "保留此文件夹中的文件"};

} // namespace

class TestWindowLocks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void rulesFromTheKeyboard_data();
    void rulesFromTheKeyboard();
    void offWhileSearching();

private:
    // A failed check in here leaves only this helper; the calling test is marked as failed but
    // runs on.
    void showWith(MainWindow &window, WindowDriver &driver, const QStringList &folders);
    // Opens the path cell's menu on row with Shift+F10.
    void openMenuOn(WindowDriver &driver, int row);
    // "L" for a locked row whose trash button is off, "." for one unlocked
    // with its button on, and the path's folder, one per row.
    QString rowLocks(const WindowDriver &driver) const;

    std::unique_ptr<TestSandbox> sandbox;
    // Holds one song itself and the other in its sub-folder "albums", so the folder rules are
    // tried on a nested file too.
    QString library;
    QString downloads;
    QString pairs;
};

void TestWindowLocks::initTestCase()
{
    sandbox = std::make_unique<TestSandbox>();
    library = sandbox->makeFolder("library");
    downloads = sandbox->makeFolder("dl");
    const QString albums = sandbox->makeFolder("library/albums");
    // Each song in the library and in the downloads; the downloads' copy is newer.
    const QStringList songs = {"a.mp3", "b.mp3"};
    // The length and the letter both depend on i: 100 times "a", then 101 times "b". The two songs
    // thus form two groups of two, and the second older copy goes to the sub-folder.
    for (int i = 0; i < songs.size(); ++i) {
        const QByteArray content = QByteArray(100 + i, char('a' + i));
        const QString older = (i == 0 ? library : albums) + "/" + songs[i];
        const QString newer = downloads + "/" + songs[i];
        QVERIFY(writeFile(older, content));
        QVERIFY(writeFile(newer, content));
        // Set after writing, which would change the time. The copies lie 100000000 seconds apart,
        // so newest and oldest are never in doubt.
        for (const auto &[path, secs] :
             {std::pair{older, 1600000000}, std::pair{newer, 1700000000}}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::fromSecsSinceEpoch(secs),
                                     QFileDevice::FileModificationTime));
        }
    }
    // Enough groups that rows are in while the search is held.
    pairs = sandbox->makeFolder("pairs");
    QVERIFY(writePairs(pairs, 100));
    // Puts the search's clock ten seconds ahead, so that files written a moment ago aren't left
    // out as too young.
    SearchClock::setOffsetMsecs(10000);
}

void TestWindowLocks::cleanupTestCase()
{
    SearchClock::setOffsetMsecs(0);
}

void TestWindowLocks::showWith(MainWindow &window, WindowDriver &driver, const QStringList &folders)
{
    window.show();
    // Key presses and focus need an active window, not just a visible one.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    for (const QString &folder : folders)
        driver.addFolder(folder);
}

// The MenuWalk must be built before this is called: the menu is open while the key press is
// handled, and the walk has finished when this returns.
void TestWindowLocks::openMenuOn(WindowDriver &driver, int row)
{
    ResultsView *table = driver.results();
    table->setFocus(Qt::TabFocusReason);
    // A menu opened from the keyboard belongs to the current cell, so the row is chosen this way
    // and not by a position.
    table->setCurrentIndex(
        table->model()->index(row, driver.column(QStringLiteral("路径（双击或右键打开）"))));
    QTest::keyClick(table, Qt::Key_F10, Qt::ShiftModifier);
}

QString TestWindowLocks::rowLocks(const WindowDriver &driver) const
{
    QStringList rows;
    for (int row = 0; row < driver.results()->rowCount(); ++row) {
        const bool locked = driver.lockBox(row).isChecked();
        const bool trashOn = driver.trashButton(row).isEnabled();
        const QString folder = driver.pathAt(row).startsWith(downloads) ? "dl" : "lib";
        // Lock and button must be opposites. If both are on or both off the row gives "?", which
        // no expected text contains, so the comparison fails. A locked library row gives "Llib".
        rows << (locked == trashOn ? "?" : locked ? "L" : ".") + folder;
    }
    return rows.join(' ');
}

void TestWindowLocks::rulesFromTheKeyboard_data()
{
    // A search already ends in "Llib .dl Llib .dl". Cases that expect just that first move the
    // locks to the other copies, or they would pass even if the rule did nothing.
    QTest::addColumn<bool>("newestFirst"); // "保留最新的文件" picked before
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("row"); // where the menu opens
    QTest::addColumn<QString>("locks");
    const QStringList newest = {"按规则锁定", "保留最新的文件"};
    QTest::newRow("newest") << false << newest << 0 << ".lib Ldl .lib Ldl";
    QTest::newRow("oldest") << true << QStringList{"按规则锁定", "保留最旧的文件"} << 0
                            << "Llib .dl Llib .dl";
    // "dl" is shorter than "library", so the downloads' copy wins in both groups.
    QTest::newRow("shortest path")
        << false << QStringList{"按规则锁定", "保留路径最短的文件"} << 0 << ".lib Ldl .lib Ldl";
    // Opened on row 1, a download, so the downloads are the folder to keep.
    QTest::newRow("this folder") << false << QStringList{"按规则锁定", "保留此文件夹中的文件"} << 1
                                 << ".lib Ldl .lib Ldl";
    // The library's sub-folder counts as the library.
    QTest::newRow("first folder") << true << QStringList{"按规则锁定", "保留第一个文件夹中的文件"}
                                  << 1 << "Llib .dl Llib .dl";
    // The library rows are locked from the search and stay so; with the downloads added, every row
    // is locked.
    QTest::newRow("lock this folder")
        << false << QStringList{"锁定此文件夹中的所有文件"} << 1 << "Llib Ldl Llib Ldl";
    // Opened on a library row. Both library rows lose their lock, the one in "albums" included.
    QTest::newRow("unlock this folder")
        << false << QStringList{"取消锁定此文件夹中的所有文件"} << 0 << ".lib .dl .lib .dl";
}

void TestWindowLocks::rulesFromTheKeyboard()
{
    QFETCH(bool, newestFirst);
    QFETCH(QStringList, items);
    QFETCH(int, row);
    QFETCH(QString, locks);
    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    // The library is added first, which makes its copies the locked heads and also the "first
    // folder" of the rule.
    showWith(window, driver, {library, downloads});
    QVERIFY(driver.runToEnd());
    QCOMPARE(rowLocks(driver), QString("Llib .dl Llib .dl"));
    if (newestFirst) {
        MenuWalk walk(QStringList{"按规则锁定", "保留最新的文件"});
        openMenuOn(driver, 0);
        QVERIFY(walk.picked);
        QTRY_COMPARE_WITH_TIMEOUT(rowLocks(driver), QString(".lib Ldl .lib Ldl"), 30000);
    }

    MenuWalk walk(items);
    openMenuOn(driver, row);
    QVERIFY(walk.picked);
    QCOMPARE(walk.seen.first(), topItems);
    // A walk of one step never opens the submenu, so there is no second list to look at.
    if (items.size() > 1)
        QCOMPARE(walk.seen.at(1), ruleItems);
    // The pick runs once the menu has closed.
    QTRY_COMPARE_WITH_TIMEOUT(rowLocks(driver), locks, 30000);
    QCOMPARE(answerer.seenCount(), 0);
}

void TestWindowLocks::offWhileSearching()
{
    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    showWith(window, driver, {pairs});
    driver.button("runBtn")->click();
    {
        // Taken right after the click, while the worker is still running, to keep the search from
        // ending during the checks.
        SearchHold hold(driver.runningWorker());
        // Waits for all three: the search is held, at least one row is there to open the menu on,
        // and no more rows are on their way in.
        QTRY_VERIFY_WITH_TIMEOUT(
            hold.holding() && driver.results()->rowCount() > 0 && !driver.rowsWaiting(), 30000);
        MenuWalk walk(QStringList{"按规则锁定"});
        openMenuOn(driver, 0);
        // The entry is off, so the walk finds it but can't pick it.
        QVERIFY(!walk.picked);
        QVERIFY(walk.seen.first().contains("按规则锁定 (off)"));
        QVERIFY(walk.seen.first().contains("锁定此文件夹中的所有文件 (off)"));
        QVERIFY(walk.seen.first().contains("取消锁定此文件夹中的所有文件 (off)"));
        QVERIFY(walk.seen.first().contains("导出结果… (off)"));
        // Without this the search would stay held and waitForEnd would wait in vain.
        hold.release();
    }
    QVERIFY(driver.waitForEnd());
    MenuWalk walk(QStringList{"锁定此文件夹中的所有文件"});
    openMenuOn(driver, 1);
    QVERIFY(walk.picked);
    // Row 1 is a member and starts unlocked, so the lock can only come from the pick, which works
    // again now that the search is over.
    QTRY_VERIFY_WITH_TIMEOUT(driver.lockBox(1).isChecked(), 30000);
    QVERIFY(!driver.trashButton(1).isEnabled());
}

QTEST_MAIN(TestWindowLocks)
#include "tst_windowlocks.moc"
