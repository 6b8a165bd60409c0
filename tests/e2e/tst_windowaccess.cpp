// The main window through a screen reader and the keyboard: names of the
// tables, of the settings dialog's extension fields, the text of the
// progress bar, and Delete in the folder table.
#include "fileshowcatcher.h"
#include "filesystemfixtures.h"
#include "mainwindow.h"
#include "menuwalk.h"
#include "modalanswerer.h"
#include "qwdialogsetting.h"
#include "searchclock.h"
#include "testsandbox.h"
#include "urlcatcher.h"
#include "windowdriver.h"
#include "resultsmodel.h"
#include "resultsview.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QtTest>

#include <memory>

class TestWindowAccess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void tableNames();
    void progressTextIsRead();
    void extensionFieldsNamedAfterTheirLabels();
    void deleteInTheFolderTable();
    void quietForAScreenReader();
    void resultMenuOnTheBus();
    void menuItemsPressedOnTheBus_data();
    void menuItemsPressedOnTheBus();

private:
    std::unique_ptr<TestSandbox> sandbox;
    QString pairs;
};

void TestWindowAccess::initTestCase()
{
    sandbox = std::make_unique<TestSandbox>();
    pairs = sandbox->makeFolder(QStringLiteral("pairs"));
    QVERIFY(writePairs(pairs, 3));
    SearchClock::setOffsetMsecs(10000);
}

void TestWindowAccess::cleanupTestCase()
{
    SearchClock::setOffsetMsecs(0);
}

void TestWindowAccess::tableNames()
{
    MainWindow window;
    ModalAnswerer answerer;
    const WindowDriver driver(window, answerer);
    QCOMPARE(QAccessible::queryAccessibleInterface(driver.results())->text(QAccessible::Name),
             QString("查找结果"));
    QCOMPARE(QAccessible::queryAccessibleInterface(driver.folders())->text(QAccessible::Name),
             QString("查找文件夹"));
}

void TestWindowAccess::progressTextIsRead()
{
    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(driver.progress());
    QVERIFY(bar && bar->valueInterface());
    QCOMPARE(bar->text(QAccessible::Value), QString("0%"));

    driver.addFolder(pairs);
    QVERIFY(driver.runToEnd());
    const QString summary = driver.progress()->text();
    QVERIFY(summary.startsWith(QStringLiteral("查找完成")));
    QCOMPARE(bar->text(QAccessible::Value), summary);
    QCOMPARE(bar->text(QAccessible::Description), summary);
    QCOMPARE(bar->valueInterface()->currentValue().toInt(), 100);
    QCOMPARE(bar->valueInterface()->maximumValue().toInt(), 100);
    QCOMPARE(bar->role(), QAccessible::ProgressBar);
}

void TestWindowAccess::extensionFieldsNamedAfterTheirLabels()
{
    QWDialogSetting dialog;
    const QList<QPair<const char *, const char *>> fields = {{"admitExtLine", "label"},
                                                             {"exclExtLine", "label_2"}};
    for (const auto &field : fields) {
        auto *line = dialog.findChild<QLineEdit *>(QLatin1String(field.first));
        auto *label = dialog.findChild<QLabel *>(QLatin1String(field.second));
        QVERIFY(line && label);
        QVERIFY(label->text().contains(QStringLiteral("扩展名")));
        QCOMPARE(QAccessible::queryAccessibleInterface(line)->text(QAccessible::Name),
                 label->text());
        QCOMPARE(label->buddy(), line);
    }
}

void TestWindowAccess::deleteInTheFolderTable()
{
    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    const QString other = sandbox->makeFolder(QStringLiteral("other"));
    driver.addFolder(pairs);
    driver.addFolder(other);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTableWidget *folders = driver.folders();
    folders->setFocus(Qt::TabFocusReason);
    folders->setCurrentCell(0, 0);
    QTest::keyClick(folders, Qt::Key_Delete);
    QCOMPARE(window.searchFolders(), QStringList{other});
    QVERIFY(folders->isRowHidden(0));
    QCOMPARE(folders->currentRow(), 1);
    QCOMPARE(QApplication::focusWidget(), folders);
}

namespace {

// Events the handler below was given.
int eventsRead = 0;

// What the accessibility bridge does with each event: it asks for the
// object or the child the event is about, and reads it.
void readLikeABridge(QAccessibleEvent *event)
{
    ++eventsRead;
    QAccessibleInterface *about = event->accessibleInterface();
    if (!about)
        return;
    (void)about->text(QAccessible::Name);
    (void)about->state();
    // Where it sits among its parent's children, as the bridge tells it.
    if (QAccessibleInterface *parent = about->parent()) {
        const int index = parent->indexOfChild(about);
        if (index >= 0)
            (void)parent->child(index);
        (void)parent->childCount();
    }
    for (int child = 0; child < qMin(about->childCount(), 40); ++child) {
        if (QAccessibleInterface *inner = about->child(child))
            (void)inner->text(QAccessible::Name);
    }
    if (QAccessibleTableInterface *table = about->tableInterface()) {
        for (int row = 0; row < qMin(table->rowCount(), 3); ++row) {
            for (int column = 0; column < table->columnCount(); ++column) {
                if (QAccessibleInterface *cell = table->cellAt(row, column))
                    (void)cell->text(QAccessible::Name);
            }
        }
    }
}

} // namespace

// Searches, keys in both tables and "清空" with a screen reader reading
// every event: the toolkit has nothing to say on the console.
void TestWindowAccess::quietForAScreenReader()
{
    // The offscreen platform has its own say about window sizes.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^(?!This plugin does not support)")));
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(readLikeABridge);
    QAccessible::setActive(true);
    {
        MainWindow window;
        ModalAnswerer answerer;
        WindowDriver driver(window, answerer);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Empty tables with the focus.
        driver.results()->setFocus(Qt::TabFocusReason);
        driver.folders()->setFocus(Qt::TabFocusReason);
        for (int search = 0; search < 2; ++search) {
            driver.addFolder(pairs);
            driver.folders()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(driver.folders(), Qt::Key_Down);
            QVERIFY(driver.runToEnd());
            ResultsView *results = driver.results();
            results->setFocus(Qt::TabFocusReason);
            QTest::keyClick(results, Qt::Key_Down);
            QTest::keyClick(results, Qt::Key_Right);
            QTest::keyClick(results, Qt::Key_Space);
            QTest::keyClick(results, Qt::Key_Space);
            QTest::keyClick(results, Qt::Key_Delete);
            // The file goes beside the window's thread.
            QTRY_VERIFY_WITH_TIMEOUT(!driver.controllerBusy(), 30000);
            QVERIFY(driver.runToEnd());
            driver.button("clearBtn")->click();
            QCOMPARE(results->rowCount(), 0);
            QTest::keyClick(results, Qt::Key_Down);
            QTest::keyClick(results, Qt::Key_Space);
        }
    }
    QAccessible::setActive(false);
    QAccessible::installUpdateHandler(previous);
    // The toolkit sends accessibility events only while a platform bridge is
    // active, which the offscreen platform never is: then nothing was read.
    if (eventsRead == 0)
        QSKIP("no accessibility events on this platform: check with the bridge under Xvfb");
}

namespace {

// The names of an accessible's children, "-" for a separator.
QStringList childNames(QAccessibleInterface *parent)
{
    QStringList names;
    for (int at = 0; parent && at < parent->childCount(); ++at) {
        QAccessibleInterface *child = parent->child(at);
        names << (!child                                        ? QStringLiteral("<none>")
                      : child->role() == QAccessible::Separator ? QStringLiteral("-")
                                                                : child->text(QAccessible::Name));
    }
    return names;
}

// The menus that events said were added, and how often.
QStringList menusAdded;

void noteMenusAdded(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::ObjectCreated && qobject_cast<QMenu *>(event->object()))
        menusAdded << static_cast<QMenu *>(event->object())->windowTitle();
}

} // namespace

// The path cell's menu and its submenu, as a screen reader walking the tree
// from the application finds them while they are open.
void TestWindowAccess::resultMenuOnTheBus()
{
    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    window.show();
    // Exposed is enough: under Xvfb without a window manager no window is active.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    driver.addFolder(pairs);
    QVERIFY(driver.runToEnd());

    menusAdded.clear();
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(noteMenusAdded);
    QAccessible::setActive(true);
    QAccessibleInterface *application = QAccessible::queryAccessibleInterface(qApp);
    QVERIFY(application);
    const int windows = application->childCount();
    QStringList topSeen;
    QStringList subSeen;
    QString subParent;
    int topIndex = -2;
    // Read while the menus are open, just before the walk goes on.
    QTimer reader;
    reader.setInterval(5);
    connect(&reader, &QTimer::timeout, &window, [&] {
        if (!QApplication::activePopupWidget())
            return;
        for (int at = windows; at < application->childCount(); ++at) {
            QAccessibleInterface *menu = application->child(at);
            if (!menu || menu->text(QAccessible::Name) != QStringLiteral("结果操作"))
                continue;
            topSeen = childNames(menu);
            topIndex = application->indexOfChild(menu) - at;
            QCOMPARE(menu->role(), QAccessible::PopupMenu);
            QCOMPARE(menu->parent()->role(), QAccessible::Application);
            for (int item = 0; item < menu->childCount(); ++item) {
                QAccessibleInterface *lockItem = menu->child(item);
                if (lockItem->text(QAccessible::Name) != QStringLiteral("按规则锁定")
                    || lockItem->childCount() == 0)
                    continue;
                QAccessibleInterface *sub = lockItem->child(0);
                subSeen = QStringList{sub->text(QAccessible::Name)} + childNames(sub);
                subParent = sub->parent() ? sub->parent()->text(QAccessible::Name) : QString();
            }
        }
    });
    reader.start();
    MenuWalk walk({QStringLiteral("按规则锁定"), QStringLiteral("保留最新的文件")});
    ResultsView *results = driver.results();
    results->setFocus(Qt::TabFocusReason);
    results->setCurrentIndex(
        results->model()->index(0, driver.column(QStringLiteral("路径（双击或右键打开）"))));
    QTest::keyClick(results, Qt::Key_F10, Qt::ShiftModifier);
    reader.stop();
    // Closed, the menus are gone from the tree.
    const int childrenAfter = application->childCount();
    QAccessible::setActive(false);
    QAccessible::installUpdateHandler(previous);

    QVERIFY(walk.picked);
    QCOMPARE(topIndex, 0);
    QCOMPARE(
        topSeen,
        QStringList({"打开文件夹", "-", "将所有未锁定的文件移入回收站", "撤销上次移入回收站", "-",
                     "按规则锁定", "锁定此文件夹中的所有文件", "取消锁定此文件夹中的所有文件", "-",
                     "排除此文件夹", "-", "按可释放空间排序", "按查找顺序排列", "-", "导出结果…"}));
    QCOMPARE(subSeen,
             QStringList({"按规则锁定", "保留最新的文件", "保留最旧的文件", "保留路径最短的文件",
                          "保留第一个文件夹中的文件", "保留此文件夹中的文件"}));
    QVERIFY(!subParent.isEmpty());
    QCOMPARE(childrenAfter, windows);
    if (menusAdded.isEmpty())
        QSKIP("no accessibility events on this platform: check with the bridge under Xvfb");
    QCOMPARE(menusAdded, QStringList{"结果操作"});
}

void TestWindowAccess::menuItemsPressedOnTheBus_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::newRow("open folder") << QStringList{"打开文件夹"};
    QTest::newRow("undo") << QStringList{"撤销上次移入回收站（1 个文件）"};
    QTest::newRow("lock rule, in a submenu") << QStringList{"按规则锁定", "保留此文件夹中的文件"};
}

// An item of the path cell's menu pressed through the accessibility
// interface, as voice control and automation press it, does what a click
// does, and closes the menus: none stays open or on the tree.
void TestWindowAccess::menuItemsPressedOnTheBus()
{
    QFETCH(QStringList, items);
    const QString tag = QString::fromUtf8(QTest::currentDataTag());
    if (tag == "undo" && runsUnderWine())
        QSKIP(noBinUnderWine());
    const QString root = sandbox->makeFolder(QStringLiteral("press-") + tag);
    const QString first = root + "/A/x.txt";
    const QString second = root + "/B/x.txt";
    QVERIFY(writeFile(first, "same content"));
    QVERIFY(writeFile(second, "same content"));

    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    driver.addFolder(root);
    QVERIFY(driver.runToEnd());
    QCOMPARE(driver.pathAt(0), first);
    QCOMPARE(driver.pathAt(1), second);
    ResultsView *results = driver.results();
    ResultsModel *model = results->resultsModel();
    int menuRow = 1;
    if (tag == "undo") {
        driver.trashButton(1).click();
        QTRY_VERIFY_WITH_TIMEOUT(!driver.controllerBusy(), 30000);
        QVERIFY(!QFileInfo::exists(second));
        menuRow = 0;
    }
    QCOMPARE(model->isLocked(0), true);
    QCOMPARE(model->isLocked(1), false);

    UrlCatcher desktop;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "openUrl");
    // "打开文件夹" asks the file manager to show the file selected in it.
    FileShowCatcher fileManager;
    QAccessibleInterface *application = QAccessible::queryAccessibleInterface(qApp);
    QVERIFY(application);
    const int windows = application->childCount();
    MenuBusPress press(items);
    results->setFocus(Qt::TabFocusReason);
    results->setCurrentIndex(model->index(menuRow, ResultsModel::PathColumn));
    QTest::keyClick(results, Qt::Key_F10, Qt::ShiftModifier);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    QVERIFY(press.pressed);
    QVERIFY2(!press.leftOpen, "the menu stayed open after the press");
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    QCOMPARE(press.menus.size(), items.size());
    // The menu made for this opening is gone; a submenu kept for the next
    // opening is closed.
    QVERIFY(press.menus.first().isNull());
    for (const QPointer<QMenu> &menu : std::as_const(press.menus))
        QVERIFY(!menu || !menu->isVisible());
    QCOMPARE(application->childCount(), windows);

    if (tag == "open folder") {
        QTRY_COMPARE(fileManager.files.size(), 1);
        QCOMPARE(QFileInfo(fileManager.files.first()).path(), root + "/B");
    } else if (tag == "undo") {
        QTRY_VERIFY_WITH_TIMEOUT(!driver.controllerBusy() && QFileInfo::exists(second), 30000);
        QTRY_VERIFY(!results->isRowHidden(1));
    } else {
        // The folder of the row the menu was opened on keeps its file.
        QTRY_VERIFY(model->isLocked(1));
        QVERIFY(!model->isLocked(0));
    }
    QVERIFY(desktop.urls.size() <= 1);
}

QTEST_MAIN(TestWindowAccess)
#include "tst_windowaccess.moc"
