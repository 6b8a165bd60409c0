// The results table without a mouse and through a screen reader: keys on
// the current row do what a click on its controls does, Tab leaves the
// table, every cell has a name, and long names can be read in full.
#include "fileentry.h"
#include "filesystemfixtures.h"
#include "resultsharness.h"
#include "tabkeyrows.h"
#include "testsandbox.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTextDocument>
#include <QDir>
#include <QtTest>

#include <memory>

class TestResultsKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void keysOnTheCurrentRow_data();
    void keysOnTheCurrentRow();
    void deleteMovesOnToTheNextRow();
    void focusedEmptyTableGetsACurrentRow();
    void tabLeavesTheTable_data();
    void tabLeavesTheTable();
    void cellNames();
    void currentCellIsFramed();
    void pointerOnAControl();
    void longNames_data();
    void longNames();

private:
    // A table of a head and two members in a shown window, with a line edit
    // before and after it; the focus in the table on (row, column).
    void showTable(int row, int column);

    std::unique_ptr<TestSandbox> sandbox;
    std::unique_ptr<QWidget> window;
    // Its table sits in the window: it goes first.
    std::unique_ptr<ResultsHarness> ownedHarness;
    ResultsHarness *harness = nullptr;
    QLineEdit *before = nullptr;
    QLineEdit *after = nullptr;
    QString folder;
};

void TestResultsKeys::initTestCase()
{
    sandbox = std::make_unique<TestSandbox>();
    folder = sandbox->makeFolder("d");
}

void TestResultsKeys::cleanup()
{
    ownedHarness.reset();
    harness = nullptr;
    window.reset();
}

void TestResultsKeys::showTable(int row, int column)
{
    cleanup();
    window = std::make_unique<QWidget>();
    before = new QLineEdit(window.get());
    before->setGeometry(0, 0, 100, 20);
    ownedHarness = std::make_unique<ResultsHarness>();
    harness = ownedHarness.get();
    harness->table.setParent(window.get());
    harness->table.setGeometry(0, 20, 800, 300);
    after = new QLineEdit(window.get());
    after->setGeometry(0, 320, 100, 20);
    // Real files, as a trash key moves only a file the search saw.
    const QStringList names = {"head.txt", "one.txt", "two.txt"};
    for (int i = 0; i < names.size(); ++i) {
        const QString path = folder + "/" + names.at(i);
        QVERIFY(writeFile(path, "same"));
        harness->addRow(i, entryOfFile(path, i == 0));
    }
    window->resize(800, 340);
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    harness->table.setFocus(Qt::OtherFocusReason);
    harness->table.setCurrentIndex(harness->table.model()->index(row, column));
    QCOMPARE(QApplication::focusWidget(), &harness->table);
}

void TestResultsKeys::keysOnTheCurrentRow_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // What happened, in order: "trash N", "details PATH", "open N", "menu N",
    // "locked N"/"unlocked N" when the lock of row N changed.
    QTest::addColumn<QStringList>("done");
    const int none = Qt::NoModifier;
    QTest::newRow("space locks a member")
        << 1 << int(PathCol) << int(Qt::Key_Space) << none << QStringList{"locked 1"};
    QTest::newRow("space unlocks a head")
        << 0 << int(TrashCol) << int(Qt::Key_Space) << none << QStringList{"unlocked 0"};
    QTest::newRow("delete trashes a member")
        << 2 << int(LockCol) << int(Qt::Key_Delete) << none << QStringList{"trash 2"};
    QTest::newRow("delete leaves a locked row")
        << 0 << int(PathCol) << int(Qt::Key_Delete) << none << QStringList();
    QTest::newRow("return opens the file")
        << 1 << int(NameCol) << int(Qt::Key_Return) << none << QStringList{"open 1"};
    QTest::newRow("enter opens the file") << 2 << int(TrashCol) << int(Qt::Key_Enter)
                                          << int(Qt::KeypadModifier) << QStringList{"open 2"};
    QTest::newRow("return on 查看 shows the details")
        << 2 << int(DetailsCol) << int(Qt::Key_Return) << none
        << QStringList{"details " + folder + "/two.txt"};
    QTest::newRow("menu key") << 1 << int(TimeCol) << int(Qt::Key_Menu) << none
                              << QStringList{"menu 1"};
    QTest::newRow("shift+F10") << 2 << int(LockCol) << int(Qt::Key_F10) << int(Qt::ShiftModifier)
                               << QStringList{"menu 2"};
    QTest::newRow("F10 alone") << 2 << int(LockCol) << int(Qt::Key_F10) << none << QStringList();
    QTest::newRow("ctrl+space") << 1 << int(PathCol) << int(Qt::Key_Space)
                                << int(Qt::ControlModifier) << QStringList();
}

void TestResultsKeys::keysOnTheCurrentRow()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QStringList, done);
    showTable(row, column);
    const bool lockedBefore = harness->model().isLocked(row);

    QTest::keyClick(&harness->table, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QStringList seen;
    const bool lockedNow = harness->model().isLocked(row);
    if (lockedNow != lockedBefore)
        seen << QStringLiteral("%1 %2").arg(lockedNow ? "locked" : "unlocked").arg(row);
    for (const auto &call : std::as_const(harness->trashCalls))
        seen << QStringLiteral("trash %1").arg(call.first);
    for (const QString &path : std::as_const(harness->detailsCalls))
        seen << "details " + path;
    for (int opened : std::as_const(harness->openCalls))
        seen << QStringLiteral("open %1").arg(opened);
    for (const auto &menu : std::as_const(harness->menuCalls)) {
        // The menu is the path cell's, whatever cell is current.
        QCOMPARE(menu.second, int(PathCol));
        seen << QStringLiteral("menu %1").arg(menu.first);
    }
    QCOMPARE(seen, done);
    // The lock governs the trash button as a click on it does.
    QCOMPARE(harness->trashButton(row)->isEnabled(), !lockedNow);
    QCOMPARE(QApplication::focusWidget(), &harness->table);
}

void TestResultsKeys::deleteMovesOnToTheNextRow()
{
    // Into the real bin, which wine has not.
    if (runsUnderWine())
        QSKIP(noBinUnderWine());
    showTable(1, PathCol);
    harness->trashForReal = true;
    QTest::keyClick(&harness->table, Qt::Key_Delete);
    QVERIFY(harness->table.isRowHidden(1));
    QCOMPARE(harness->table.currentIndex().row(), 2);
    QTest::keyClick(&harness->table, Qt::Key_Delete);
    QVERIFY(harness->table.isRowHidden(2));
    // The last row shown is the locked head: Delete does nothing there.
    QCOMPARE(harness->table.currentIndex().row(), 0);
    QTest::keyClick(&harness->table, Qt::Key_Delete);
    QVERIFY(!harness->table.isRowHidden(0));
    QCOMPARE(harness->trashCalls.size(), 2);
    // Arrows skip the hidden rows.
    QTest::keyClick(&harness->table, Qt::Key_Down);
    QCOMPARE(harness->table.currentIndex().row(), 0);
}

// With the focus in the table before its first row, the keys act on the
// first row, which later rows leave alone.
void TestResultsKeys::focusedEmptyTableGetsACurrentRow()
{
    showTable(0, 0);
    ResultsView &table = harness->table;
    table.resultsModel()->removeAll();
    QCOMPARE(QApplication::focusWidget(), &table);
    harness->addRow(0, makeEntry("/d/first.txt", true));
    harness->addRow(1, makeEntry("/d/second.txt", false));
    harness->addRow(0, makeEntry("/d/above.txt", false));
    QCOMPARE(harness->pathAt(table.currentIndex().row()), QString("/d/first.txt"));
    QTest::keyClick(&table, Qt::Key_Space);
    QVERIFY(!harness->model().isLocked(table.currentIndex().row()));
}

void TestResultsKeys::tabLeavesTheTable_data()
{
    addTabKeyRows();
}

void TestResultsKeys::tabLeavesTheTable()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, forward);
    showTable(0, LockCol);
    // The arrows move between cells.
    QTest::keyClick(&harness->table, Qt::Key_Right);
    QCOMPARE(harness->table.currentIndex().column(), int(PathCol));
    QTest::keyClick(&harness->table, Qt::Key_Down);
    QCOMPARE(harness->table.currentIndex().row(), 1);

    QTest::keyClick(&harness->table, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(QApplication::focusWidget(), forward ? static_cast<QWidget *>(after) : before);
    // The table's current cell is where it was.
    QCOMPARE(harness->table.currentIndex().row(), 1);
    QCOMPARE(harness->table.currentIndex().column(), int(PathCol));
}

void TestResultsKeys::cellNames()
{
    showTable(0, 0);
    ResultsView &table = harness->table;
    harness->model().setLocked(2, true);
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(&table);
    QVERIFY(view && view->tableInterface());
    QCOMPARE(view->text(QAccessible::Name), QString("查找结果"));

    const QStringList names = {"已锁定",   QDir::toNativeSeparators(folder + "/head.txt"),
                               "head.txt", "",
                               "查看",     "移入回收站"};
    QStringList seen;
    for (int column = 0; column < table.model()->columnCount(); ++column) {
        QAccessibleInterface *cell = view->tableInterface()->cellAt(0, column);
        QVERIFY(cell);
        seen << (column == TimeCol ? QString() : cell->text(QAccessible::Name));
    }
    QCOMPARE(seen, names);
    QCOMPARE(view->tableInterface()->cellAt(0, TimeCol)->text(QAccessible::Name),
             harness->text(0, TimeCol));
    QVERIFY(!harness->text(0, TimeCol).isEmpty());
    QCOMPARE(view->tableInterface()->cellAt(1, LockCol)->text(QAccessible::Name),
             QString("未锁定"));
    QVERIFY(view->tableInterface()->cellAt(0, LockCol)->state().checked);
    QVERIFY(!view->tableInterface()->cellAt(1, LockCol)->state().checked);
    // Whether the trash button can be pressed.
    QCOMPARE(view->tableInterface()->cellAt(1, TrashCol)->text(QAccessible::Description),
             QString("可用"));
    for (int row : {0, 2})
        QCOMPARE(view->tableInterface()->cellAt(row, TrashCol)->text(QAccessible::Description),
                 QString("已锁定：取消锁定后才能移入回收站"));
}

// Where the keys act can be seen: the current cell has a frame in the
// highlight colour while the table has the focus.
void TestResultsKeys::currentCellIsFramed()
{
    showTable(1, TimeCol);
    ResultsView &table = harness->table;
    const QRect cell = table.visualRect(table.model()->index(1, TimeCol));
    const QColor highlight = table.palette().color(QPalette::Active, QPalette::Highlight);
    const auto edge = [&] {
        const QImage shown = table.viewport()->grab().toImage();
        return QColor(shown.pixel(cell.left(), cell.center().y()));
    };
    QCOMPARE(edge(), highlight);
    before->setFocus();
    QVERIFY(edge() != highlight);
}

void TestResultsKeys::pointerOnAControl()
{
    showTable(0, 0);
    ResultsView &table = harness->table;
    const QRect trash = table.controlRect(1, TrashCol);
    const QRect cell = table.visualRect(table.model()->index(1, TrashCol));
    QVERIFY(cell.contains(trash) && trash != cell);
    QTest::mouseMove(table.viewport(), trash.center());
    QTRY_COMPARE_WITH_TIMEOUT(table.viewport()->cursor().shape(), Qt::PointingHandCursor, 30000);
    // Off the rows, then back on the button.
    QTest::mouseMove(table.viewport(), QPoint(trash.center().x(), table.viewport()->height() - 5));
    QTRY_COMPARE_WITH_TIMEOUT(table.viewport()->cursor().shape(), Qt::ArrowCursor, 30000);
    QTest::mouseMove(table.viewport(), trash.center());
    QTRY_COMPARE_WITH_TIMEOUT(table.viewport()->cursor().shape(), Qt::PointingHandCursor, 30000);
    // Beside the button, in its cell, the pointer is the table's.
    QTest::mouseMove(table.viewport(), QPoint(cell.left() + 1, cell.top() + 1));
    QTRY_COMPARE_WITH_TIMEOUT(table.viewport()->cursor().shape(), Qt::ArrowCursor, 30000);
    // A press there and a release on the button click nothing.
    QTest::mousePress(table.viewport(), Qt::LeftButton, {},
                      QPoint(cell.left() + 1, cell.top() + 1));
    QTest::mouseRelease(table.viewport(), Qt::LeftButton, {}, trash.center());
    QVERIFY(harness->trashCalls.isEmpty());
    // A press on the button and a release off it neither.
    QTest::mousePress(table.viewport(), Qt::LeftButton, {}, trash.center());
    QTest::mouseRelease(table.viewport(), Qt::LeftButton, {},
                        QPoint(cell.left() + 1, cell.top() + 1));
    QVERIFY(harness->trashCalls.isEmpty());
    // A click on it, once.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, trash.center());
    QCOMPARE(harness->trashCalls.size(), 1);
}

void TestResultsKeys::longNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("elided");
    QTest::newRow("short") << "a.txt" << false;
    QTest::newRow("long") << QString(120, QChar('x')) + ".jpeg" << true;
    QTest::newRow("long with markup") << QString(60, QChar('y')) + "<b>z.png" << true;
}

// The full name and path are the cells' tooltips; a name too long for its
// cell loses its middle, not its extension.
void TestResultsKeys::longNames()
{
    QFETCH(QString, name);
    QFETCH(bool, elided);
    showTable(0, 0);
    ResultsView &table = harness->table;
    const QString path = "/data/" + name;
    // Last, so that its cell is the last one drawn.
    harness->addRow(3, makeEntry(path, false));
    // Shown as it reads, never as markup.
    const auto tip = [&table](int column) {
        QTextDocument shown;
        shown.setHtml(table.model()->index(3, column).data(Qt::ToolTipRole).toString());
        return shown.toPlainText();
    };
    QCOMPARE(tip(PathCol), QDir::toNativeSeparators(path));
    // The name's tip goes on with its size and its group's.
    QCOMPARE(tip(NameCol).section(QChar('\n'), 0, 0), name);
    table.viewport()->grab();

    // The label that drew the name.
    QString drawn;
    const auto labels = table.viewport()->findChildren<QLabel *>();
    for (const QLabel *label : labels) {
        if (label->text().contains(QChar(0x2026)) || label->text() == name)
            drawn = label->text();
    }
    QVERIFY(!drawn.isEmpty());
    QCOMPARE(drawn != name, elided);
    if (elided) {
        QVERIFY2(drawn.endsWith(name.right(4)), qPrintable(drawn));
        QVERIFY2(drawn.startsWith(name.left(2)), qPrintable(drawn));
        QVERIFY(drawn.contains(QChar(0x2026)));
    }
}

QTEST_MAIN(TestResultsKeys)
#include "tst_resultskeys.moc"
