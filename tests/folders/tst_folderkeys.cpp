// The folder table without a mouse and through a screen reader: Delete on
// the current row presses its "删除", Tab leaves the table, the arrows move
// between its cells, and the table and its buttons have names.
#include "dirpathstable.h"
#include "tabkeyrows.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <memory>

class TestFolderKeys : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void deleteRemovesTheCurrentFolder();
    void deleteSkipsHiddenRows();
    void tabLeavesTheTable_data();
    void tabLeavesTheTable();
    void names();

private:
    std::unique_ptr<QWidget> window;
    QTableWidget *table = nullptr;
    QLineEdit *before = nullptr;
    QLineEdit *after = nullptr;
    QStringList removed;
};

void TestFolderKeys::init()
{
    window = std::make_unique<QWidget>();
    before = new QLineEdit(window.get());
    before->setGeometry(0, 0, 100, 20);
    table = new QTableWidget(window.get());
    table->setGeometry(0, 20, 600, 200);
    after = new QLineEdit(window.get());
    after->setGeometry(0, 220, 100, 20);
    setupDirPathsTable(table);
    removed.clear();
    // As the window wires each row's button.
    for (const QString &path : QStringList{"/a", "/b", "/c"}) {
        const int row = table->rowCount();
        QPushButton *remove = appendDirPathRow(table, path);
        QCOMPARE(remove->focusPolicy(), Qt::NoFocus);
        connect(remove, &QPushButton::clicked, table, [this, row, path] {
            table->setRowHidden(row, true);
            removed << path;
        });
    }
    window->resize(600, 240);
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    table->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), table);
}

void TestFolderKeys::cleanup()
{
    window.reset();
}

void TestFolderKeys::deleteRemovesTheCurrentFolder()
{
    table->setCurrentCell(1, 0);
    QTest::keyClick(table, Qt::Key_Delete);
    QCOMPARE(removed, QStringList{"/b"});
    QVERIFY(table->isRowHidden(1));
    // On to the next folder shown; at the end, back to the one before.
    QCOMPARE(table->currentRow(), 2);
    QTest::keyClick(table, Qt::Key_Delete);
    QCOMPARE(table->currentRow(), 0);
    QTest::keyClick(table, Qt::Key_Delete);
    QCOMPARE(removed, (QStringList{"/b", "/c", "/a"}));
    QCOMPARE(QApplication::focusWidget(), table);
}

void TestFolderKeys::deleteSkipsHiddenRows()
{
    table->setCurrentCell(1, 1);
    table->setRowHidden(1, true);
    QTest::keyClick(table, Qt::Key_Delete);
    QVERIFY(removed.isEmpty());
    // Other keys with Delete do nothing either.
    table->setCurrentCell(0, 0);
    QTest::keyClick(table, Qt::Key_Delete, Qt::ShiftModifier);
    QVERIFY(removed.isEmpty());
}

void TestFolderKeys::tabLeavesTheTable_data()
{
    addTabKeyRows();
}

void TestFolderKeys::tabLeavesTheTable()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, forward);
    table->setCurrentCell(0, 0);
    QTest::keyClick(table, Qt::Key_Down);
    QTest::keyClick(table, Qt::Key_Right);
    QCOMPARE(table->currentRow(), 1);
    QCOMPARE(table->currentColumn(), 1);
    QTest::keyClick(table, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(QApplication::focusWidget(), forward ? static_cast<QWidget *>(after) : before);
    QCOMPARE(table->currentRow(), 1);
}

void TestFolderKeys::names()
{
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(table);
    QVERIFY(view && view->tableInterface());
    QCOMPARE(view->text(QAccessible::Name), QString("查找文件夹"));
    for (int row = 0; row < table->rowCount(); ++row) {
        QCOMPARE(view->tableInterface()->cellAt(row, 0)->text(QAccessible::Name),
                 table->item(row, 0)->text());
        QCOMPARE(view->tableInterface()->cellAt(row, 1)->text(QAccessible::Name), QString("删除"));
    }
    // The name is for the screen reader only: the cell shows its button.
    QVERIFY(table->item(0, 1)->text().isEmpty());
}

QTEST_MAIN(TestFolderKeys)
#include "tst_folderkeys.moc"
