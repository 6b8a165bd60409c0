// The main window through a screen reader and the keyboard: names of the
// tables, of the settings dialog's extension fields, the text of the
// progress bar, and Delete in the folder table.
#include "mainwindow.h"
#include "modalanswerer.h"
#include "qwdialogsetting.h"
#include "searchclock.h"
#include "testsandbox.h"
#include "windowdriver.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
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
            QTableWidget *results = driver.results();
            results->setFocus(Qt::TabFocusReason);
            QTest::keyClick(results, Qt::Key_Down);
            QTest::keyClick(results, Qt::Key_Right);
            QTest::keyClick(results, Qt::Key_Space);
            QTest::keyClick(results, Qt::Key_Space);
            QTest::keyClick(results, Qt::Key_Delete);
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

QTEST_MAIN(TestWindowAccess)
#include "tst_windowaccess.moc"
