// The order of the groups and "排除此文件夹" through the window: the path
// cell's menu opened with Shift+F10, the rows it leaves, the question and
// notices, set.conf, and the items off while a search runs.
#include "filesystemfixtures.h"
#include "mainwindow.h"
#include "menuwalk.h"
#include "modalanswerer.h"
#include "resultsmodel.h"
#include "resultsview.h"
#include "searchclock.h"
#include "searchsettings.h"
#include "testsandbox.h"
#include "windowdriver.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// driver.column looks the column up by this exact label, so a renamed header makes it give -1 and
// the menu would be asked for on no cell.
const QString pathHeader = QStringLiteral("路径（双击或右键打开）");

// A path that cannot be opened reads as empty, so a missing set.conf and a folder in its place can
// be compared before and after like a real file.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The three tests share one sandbox and the files written in initTestCase, which none of them
// changes; only set.conf differs, and init removes it before each test or data row. A window is
// built anew each time, so no order or exclusion carries over from the last one.
class TestWindowOrder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void orderFromTheKeyboard();
    void excludeFolder_data();
    void excludeFolder();
    void offWhileSearching();

private:
    void searchTree(MainWindow &window, WindowDriver &driver);
    void openMenuOn(WindowDriver &driver, int row);
    int rowOf(const WindowDriver &driver, const QString &path) const;
    QStringList pathsShown(const WindowDriver &driver) const;

    std::unique_ptr<TestSandbox> sandbox;
    QString tree;
    QString pairs;
};

// Four pairs of copies of 100, 50, 30 and 20 bytes; one copy of the first
// two in A (one of them below it, in A/sub), none of the others; A2 shares
// the start of A's name.
void TestWindowOrder::initTestCase()
{
    sandbox = std::make_unique<TestSandbox>();
    tree = sandbox->makeFolder(QStringLiteral("tree"));
    const QList<std::pair<QString, QString>> copies = {
        {"A/x.bin", "B/x.bin"},
        {"A/sub/y.bin", "B/y.bin"},
        {"B/z1.bin", "C/z2.bin"},
        {"A2/w.bin", "C/w.bin"},
    };
    // Same index as copies. With one copy of each pair to free, the sum is 100 + 50 + 30 + 20 =
    // 200 B, and 50 B once the two pairs with a copy in A are gone; the progress texts below
    // depend on these numbers.
    const QList<int> sizes = {100, 50, 30, 20};
    for (int pair = 0; pair < copies.size(); ++pair) {
        // Pairs differ in length and in byte: pair 0 is 100 times 'a', pair 3 is 20 times 'd', so
        // no file can match one from another pair.
        const QByteArray content(sizes.at(pair), char('a' + pair));
        QVERIFY(writeFile(tree + "/" + copies.at(pair).first, content));
        QVERIFY(writeFile(tree + "/" + copies.at(pair).second, content));
    }
    pairs = sandbox->makeFolder(QStringLiteral("pairs"));
    QVERIFY(writePairs(pairs, 100));
    // The search passes over files written a moment ago; moving its clock ten seconds on makes
    // these old enough without a wait.
    SearchClock::setOffsetMsecs(10000);
}

void TestWindowOrder::cleanupTestCase()
{
    // The offset belongs to the process, not to a window, so it is put back.
    SearchClock::setOffsetMsecs(0);
}

void TestWindowOrder::init()
{
    const QString conf = sandbox->workDir() + QStringLiteral("/set.conf");
    // The "folder" row leaves a directory at this path and the others a plain file. Each of the
    // two calls removes one kind and does nothing to the other, so both are needed.
    QDir(conf).removeRecursively();
    QFile::remove(conf);
}

void TestWindowOrder::searchTree(MainWindow &window, WindowDriver &driver)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    driver.addFolder(tree);
    QVERIFY(driver.runToEnd());
    // Four pairs of two files, one row for each file.
    QCOMPARE(driver.results()->rowCount(), 8);
}

void TestWindowOrder::openMenuOn(WindowDriver &driver, int row)
{
    ResultsView *table = driver.results();
    // A key press carries no position, so the current cell says which row the menu is for. Make
    // the MenuWalk before calling this: the tests read its picked flag as soon as the key click
    // returns.
    table->setFocus(Qt::TabFocusReason);
    table->setCurrentIndex(table->model()->index(row, driver.column(pathHeader)));
    QTest::keyClick(table, Qt::Key_F10, Qt::ShiftModifier);
}

// Takes a path relative to the tree, with '/' between its parts. Hidden rows are looked at too,
// and -1 means that no row has the path.
int TestWindowOrder::rowOf(const WindowDriver &driver, const QString &path) const
{
    for (int row = 0; row < driver.results()->rowCount(); ++row) {
        if (driver.pathAt(row) == tree + "/" + path)
            return row;
    }
    return -1;
}

// Relative to the tree, "-" for a hidden row.
QStringList TestWindowOrder::pathsShown(const WindowDriver &driver) const
{
    QStringList paths;
    for (int row = 0; row < driver.results()->rowCount(); ++row) {
        // The extra 1 drops the slash after the tree: "<tree>/A/x.bin" becomes "A/x.bin". Hidden
        // rows keep their place in the list, so an index here is still a table row.
        paths << (driver.results()->isRowHidden(row) ? QStringLiteral("-")
                                                     : driver.pathAt(row).mid(tree.size() + 1));
    }
    return paths;
}

void TestWindowOrder::orderFromTheKeyboard()
{
    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    searchTree(window, driver);
    // The order the search happens to give is recorded rather than assumed; going back to it is
    // checked against this list.
    const QStringList searchOrder = pathsShown(driver);
    // The copy of the 30-byte pair locked: it is the one of its group to stay.
    const int locked = rowOf(driver, searchOrder.contains("C/z2.bin") ? "C/z2.bin" : "B/z1.bin");
    driver.lockBox(locked).click();
    // Path and state are read after the click, so the later checks compare with what the click
    // really left. Sorting moves the row, which is why it is found again by path and not by its
    // old number.
    const QString lockedPath = driver.pathAt(locked);
    const bool lockedState = driver.lockBox(locked).isChecked();

    MenuWalk bySpace({QStringLiteral("按可释放空间排序")});
    openMenuOn(driver, 0);
    QVERIFY(bySpace.picked);
    // Cut to start at the exclude item, so entries above it can change without touching this test.
    QCOMPARE(
        bySpace.seen.first().mid(bySpace.seen.first().indexOf("排除此文件夹")),
        QStringList({"排除此文件夹", "-", "按可释放空间排序", "按查找顺序排列", "-", "导出结果…"}));
    // The pick runs once the menu has closed: x, y, z, w by their bytes.
    QTRY_COMPARE_WITH_TIMEOUT(driver.results()->resultsModel()->order(), ResultOrder::FreeableSpace,
                              30000);
    QStringList firstLetters;
    for (const QString &path : pathsShown(driver))
        firstLetters << QFileInfo(path).fileName().left(1);
    // Freed bytes from most to least: x 100, y 50, z 30, w 20. Each letter comes twice because a
    // group's rows stay together; the order inside a group is left open.
    QCOMPARE(firstLetters.join(""), QString("xxyyzzww"));
    QCOMPARE(driver.lockBox(rowOf(driver, lockedPath.mid(tree.size() + 1))).isChecked(),
             lockedState);
    QCOMPARE(answerer.seenCount(), 0);

    MenuWalk bySearch({QStringLiteral("按查找顺序排列")});
    openMenuOn(driver, 3);
    QVERIFY(bySearch.picked);
    QTRY_COMPARE_WITH_TIMEOUT(driver.results()->resultsModel()->order(), ResultOrder::Search,
                              30000);
    QCOMPARE(pathsShown(driver), searchOrder);
    QCOMPARE(driver.lockBox(locked).isChecked(), lockedState);
    QCOMPARE(driver.pathAt(locked), lockedPath);
}

void TestWindowOrder::excludeFolder_data()
{
    QTest::addColumn<QString>("before"); // set.conf: "", "listed", "folder", "damaged"
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("hides");
    QTest::addColumn<QString>("notice"); // the start of the box after the question
    QTest::newRow("yes") << ""
                         << "是" << true << "";
    QTest::newRow("no") << ""
                        << "否" << false << "";
    QTest::newRow("already listed") << "listed"
                                    << "是" << true << "";
    QTest::newRow("set.conf cannot be written")
        << "folder"
        << "是" << false << "无法保存设置文件，未能排除此文件夹：";
    // A damaged file must not be overwritten, so the exclusion fails and the rows stay.
    QTest::newRow("set.conf damaged") << "damaged"
                                      << "是" << false << "设置文件已损坏";
}

void TestWindowOrder::excludeFolder()
{
    QFETCH(QString, before);
    QFETCH(QString, answer);
    QFETCH(bool, hides);
    QFETCH(QString, notice);
    const QString conf = sandbox->workDir() + QStringLiteral("/set.conf");
    const QString excluded = tree + QStringLiteral("/A");
    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    searchTree(window, driver);
    // Set up only after the first search: with A already listed that search would skip it, and
    // there would be no row to open the menu on.
    if (before == "listed") {
        SearchSettings settings;
        // The trailing slash spells the same folder another way; it has to count as already listed
        // and not be added a second time.
        settings.excludeFolders = {QStringLiteral("node_modules"), excluded + "/"};
        QVERIFY(saveSearchSettings(settings));
    } else if (before == "folder") {
        // With a directory at its path, set.conf cannot be opened for writing.
        QVERIFY(QDir().mkpath(conf));
    } else if (before == "damaged") {
        QVERIFY(writeFile(conf, "{\"compare\":"));
    }
    const QByteArray confBefore = contentOf(conf);
    const QStringList rowsBefore = pathsShown(driver);
    QCOMPARE(driver.progress()->format(),
             QStringLiteral("查找完成：已找到 4 组共 8 个重复文件，可释放 200 B"));

    QStringList boxes;
    answerer.setHandler([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (box)
            boxes << box->text();
        // The text is stored before the press, so a size of 1 means the question, which gets this
        // row's answer; a later box is a notice and gets "确定". Whatever has no such button is
        // dismissed, as an open modal would block the test.
        if (!box || !ModalAnswerer::pressButton(box, boxes.size() == 1 ? answer : "确定"))
            ModalAnswerer::dismiss(modal);
    });
    MenuWalk walk({QStringLiteral("排除此文件夹")});
    openMenuOn(driver, rowOf(driver, "A/x.bin"));
    QVERIFY(walk.picked);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.size(), notice.isEmpty() ? 1 : 2, 30000);
    QVERIFY(boxes.first().contains(QDir::toNativeSeparators(excluded)));
    if (!notice.isEmpty())
        QVERIFY2(boxes.last().startsWith(notice), qPrintable(boxes.last()));

    QStringList expected = rowsBefore;
    if (hides) {
        // Matching "A/" with its slash takes in A/x.bin and A/sub/y.bin but not A2/w.bin. The
        // copies in B stay visible, so six of eight rows are left.
        for (QString &path : expected) {
            if (path.startsWith("A/"))
                path = QStringLiteral("-");
        }
    }
    QTRY_COMPARE_WITH_TIMEOUT(pathsShown(driver), expected, 30000);
    // Their copies stand alone now: two groups are left.
    QCOMPARE(driver.progress()->format(),
             hides ? QStringLiteral("查找完成：已找到 2 组共 4 个重复文件，可释放 50 B")
                   : QStringLiteral("查找完成：已找到 4 组共 8 个重复文件，可释放 200 B"));
    if (!hides) {
        // After a refusal or a failure the settings must be unchanged byte for byte; where there
        // was no readable file, both sides are empty.
        QCOMPARE(contentOf(conf), confBefore);
        return;
    }
    const SettingsReading reading = readSearchSettings();
    QVERIFY(!reading.damaged);
    QCOMPARE(reading.settings.excludeFolders,
             before == "listed" ? QStringList({"node_modules", excluded + "/"})
                                : QStringList({excluded}));

    // The next search does not enter the folder: its copies have none left.
    QVERIFY(driver.runToEnd());
    QStringList found = pathsShown(driver);
    // Only which files are found matters here, not their order. x and y are missing because just
    // their copies in B are seen.
    found.sort();
    QCOMPARE(found, QStringList({"A2/w.bin", "B/z1.bin", "C/w.bin", "C/z2.bin"}));
}

void TestWindowOrder::offWhileSearching()
{
    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    driver.addFolder(pairs);
    driver.button("runBtn")->click();
    {
        // The inner scope ends the hold before the wait below. Its destructor releases the worker
        // as well, so a check that fails in here does not leave the search stuck.
        SearchHold hold(driver.runningWorker());
        // Rows must be in the table for the menu to open on, and none may be waiting, so that the
        // running search is the one reason left for the items to be off.
        QTRY_VERIFY_WITH_TIMEOUT(
            hold.holding() && driver.results()->rowCount() > 0 && !driver.rowsWaiting(), 30000);
        MenuWalk walk({QStringLiteral("按可释放空间排序")});
        openMenuOn(driver, 0);
        QVERIFY(!walk.picked);
        for (const QString item : {"排除此文件夹", "按可释放空间排序", "按查找顺序排列"})
            QVERIFY2(walk.seen.first().contains(item + QStringLiteral(" (off)")), qPrintable(item));
        hold.release();
    }
    QVERIFY(driver.waitForEnd());
    MenuWalk walk({QStringLiteral("按可释放空间排序")});
    openMenuOn(driver, 0);
    QVERIFY(walk.picked);
    QTRY_COMPARE_WITH_TIMEOUT(driver.results()->resultsModel()->order(), ResultOrder::FreeableSpace,
                              30000);
    // A new search shows its groups in its own order.
    QVERIFY(driver.runToEnd());
    QCOMPARE(driver.results()->resultsModel()->order(), ResultOrder::Search);
    QCOMPARE(answerer.seenCount(), 0);
}

QTEST_MAIN(TestWindowOrder)
#include "tst_windoworder.moc"
