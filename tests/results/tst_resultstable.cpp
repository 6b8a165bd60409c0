#include "resultactions.h"
#include "resultsbatch.h"
#include "resultstable.h"
#include "testsandbox.h"
#include "timetext.h"
#include "trashedfile.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <memory>

namespace {

enum Column { LockCol, PathCol, NameCol, TimeCol, DetailsCol, TrashCol };

DupEntry makeEntry(const QString &path, bool isFirst, qint32 mtime = 0)
{
    DupEntry entry;
    entry.path = path;
    entry.isFirst = isFirst;
    entry.mtime = mtime;
    return entry;
}

// The window's side, as thin as it is meant to be: counts group heads and
// wires the row's widgets to the pieces under test.
struct ResultsHarness
{
    ResultsHarness()
    {
        setupResultsTable(&table, keys);
    }

    int addRow(int row, const DupEntry &entry)
    {
        if (entry.isFirst)
            ++groupCount;
        return buildResultRow(
            &table, keys, row, entry, groupColour(groupCount), &table,
            [this](QAbstractButton *box) { applyLockToRow(&table, keys, box); },
            [this](int clickedRow, const DupEntry &clicked) {
                trashCalls << qMakePair(clickedRow, clicked.path);
                if (trashForReal)
                    trashResultRow(&table, clickedRow, clicked);
            },
            [this](const DupEntry &clicked) { detailsCalls << clicked.path; });
    }

    QCheckBox *lockBox(int row) const
    {
        QWidget *cell = table.cellWidget(row, LockCol);
        return cell ? cell->findChild<QCheckBox *>() : nullptr;
    }
    QPushButton *detailsButton(int row) const
    {
        QWidget *cell = table.cellWidget(row, DetailsCol);
        return cell ? cell->findChild<QPushButton *>() : nullptr;
    }
    QPushButton *trashButton(int row) const
    {
        return rowTrashButton(&table, row, TrashCol);
    }
    QLabel *label(int row, int column) const
    {
        return qobject_cast<QLabel *>(table.cellWidget(row, column));
    }
    QString pathAt(int row) const
    {
        const QTableWidgetItem *item = table.item(row, PathCol);
        return item ? item->text() : QString();
    }

    QTableWidget table;
    const QStringList keys = resultColumnKeys();
    int groupCount = 0;
    bool trashForReal = false;
    QList<QPair<int, QString>> trashCalls;
    QStringList detailsCalls;
};

} // namespace

class TestResultsTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void columnKeys();
    void setupColumns_data();
    void setupColumns();
    void setupTable();
    void rowCells_data();
    void rowCells();
    void fileNameCell_data();
    void fileNameCell();
    void groupColours_data();
    void groupColours();
    void lockBoxGovernsTrashButton();
    void rowsInsertedAboveKeepTheirActions();
    void trashHidesOnlyItsRow();
    void rowOfCellWidgetFindsHolders();
    void rowPastTheEndIsAppended();
    void batchShowsTheLastRowWithFocus();
    void batchLeavesHiddenTableHidden();

private:
    std::unique_ptr<TestSandbox> sandbox;
};

void TestResultsTable::initTestCase()
{
    sandbox = std::make_unique<TestSandbox>();
    qputenv("TZ", "Asia/Shanghai");
    tzset();
}

void TestResultsTable::columnKeys()
{
    QCOMPARE(resultColumnKeys(),
             QStringList({"锁定", "路径", "文件名", "修改时间", "详细信息", "操作"}));
    QCOMPARE(resultColumn(resultColumnKeys(), "路径"), int(PathCol));
    QCOMPARE(resultColumn(resultColumnKeys(), "路径（双击或右键打开）"), -1);
}

void TestResultsTable::setupColumns_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("resizeMode");
    QTest::newRow("lock") << int(LockCol) << "锁定" << 40 << int(QHeaderView::Interactive);
    QTest::newRow("path") << int(PathCol) << "路径（双击或右键打开）" << -1
                          << int(QHeaderView::Stretch);
    QTest::newRow("name") << int(NameCol) << "文件名" << 100 << int(QHeaderView::Interactive);
    QTest::newRow("time") << int(TimeCol) << "修改时间" << 140 << int(QHeaderView::Interactive);
    QTest::newRow("details") << int(DetailsCol) << "详细信息" << 70
                             << int(QHeaderView::Interactive);
    QTest::newRow("trash") << int(TrashCol) << "操作" << 90 << int(QHeaderView::Interactive);
}

void TestResultsTable::setupColumns()
{
    QFETCH(int, column);
    QFETCH(QString, label);
    QFETCH(int, width);
    QFETCH(int, resizeMode);
    ResultsHarness harness;
    QTableWidget &table = harness.table;
    QCOMPARE(table.columnCount(), 6);
    QCOMPARE(table.horizontalHeaderItem(column)->text(), label);
    QCOMPARE(int(table.horizontalHeader()->sectionResizeMode(column)), resizeMode);
    if (width >= 0)
        QCOMPARE(table.columnWidth(column), width);
}

void TestResultsTable::setupTable()
{
    ResultsHarness harness;
    QTableWidget &table = harness.table;
    QCOMPARE(table.rowCount(), 0);
    QCOMPARE(table.selectionMode(), QAbstractItemView::NoSelection);
    QCOMPARE(table.editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(table.verticalHeader()->defaultSectionSize(), 36);
    QVERIFY(table.alternatingRowColors());
    QCOMPARE(table.contextMenuPolicy(), Qt::CustomContextMenu);
    QCOMPARE(table.horizontalHeader()->styleSheet(),
             QString("QHeaderView{background-color:#f0f0f0;}QHeaderView::section{height:32px;"
                     "color:#000;border:1px solid #cbcbcb;border-left-width:0;"
                     "background:transparent;}"));
    QCOMPARE(table.styleSheet(),
             QString("QPushButton{background-color:#16a085;border:1px solid #16a085;color:#fff;"
                     "height:22px;}QPushButton:hover{background-color:#10ac84;border:1px solid "
                     "#10ac84;}QPushButton:disabled{background-color:#eee;border:1px solid #ccc;"
                     "color:#666;}"));

    harness.addRow(0, makeEntry("/d/a.txt", true));
    QCOMPARE(table.rowHeight(0), 36);
}

void TestResultsTable::rowCells_data()
{
    QTest::addColumn<bool>("isFirst");
    QTest::newRow("group head") << true;
    QTest::newRow("member") << false;
}

void TestResultsTable::rowCells()
{
    QFETCH(bool, isFirst);
    ResultsHarness harness;
    harness.addRow(0, makeEntry("/d/x.txt", !isFirst));
    const DupEntry entry = makeEntry("/data/照片/IMG 01.jpg", isFirst, 1672599845);
    harness.addRow(0, entry);
    QTableWidget &table = harness.table;

    QCOMPARE(table.rowCount(), 2);
    QCOMPARE(table.currentRow(), 0);
    QCOMPARE(table.currentColumn(), 0);

    QCheckBox *lock = harness.lockBox(0);
    QVERIFY(lock);
    QCOMPARE(lock->isChecked(), isFirst);
    QCOMPARE(lock->text(), QString());
    QCOMPARE(lock->maximumWidth(), 14);

    QTableWidgetItem *pathItem = table.item(0, PathCol);
    QVERIFY(pathItem);
    QCOMPARE(pathItem->text(), entry.path);
    QCOMPARE(pathItem->type(), int(QTableWidgetItem::Type));
    for (int column : {LockCol, NameCol, TimeCol, DetailsCol, TrashCol})
        QVERIFY2(!table.item(0, column), qPrintable(QString::number(column)));

    QLabel *name = harness.label(0, NameCol);
    QVERIFY(name);
    QCOMPARE(name->text(), QString("IMG 01.jpg"));
    QCOMPARE(name->alignment(), Qt::AlignCenter);
    QCOMPARE(name->contentsMargins(), QMargins(5, 0, 5, 0));
    QCOMPARE(name->styleSheet(), "background-color:" + groupColour(harness.groupCount) + ";");

    QLabel *time = harness.label(0, TimeCol);
    QVERIFY(time);
    QCOMPARE(time->text(), QString("2023-01-02 03:04:05"));
    QCOMPARE(time->alignment(), Qt::AlignCenter);
    QCOMPARE(time->contentsMargins(), QMargins(5, 0, 5, 0));

    QPushButton *details = harness.detailsButton(0);
    QVERIFY(details);
    QCOMPARE(details->text(), QString("查看"));
    QCOMPARE(details->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(details->styleSheet(), QString("background-color:none;border:none;color:#008000;"));
    QVERIFY(details->isEnabled());

    QPushButton *trash = harness.trashButton(0);
    QVERIFY(trash);
    QCOMPARE(trash->text(), QString("移入回收站"));
    QCOMPARE(trash->minimumSize(), QSize(60, 20));
    QCOMPARE(trash->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(trash->isEnabled(), !isFirst);

    // Building the row runs none of its reactions.
    QVERIFY(harness.trashCalls.isEmpty());
    QVERIFY(harness.detailsCalls.isEmpty());
}

void TestResultsTable::fileNameCell_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("no slash") << "plain.txt" << "plain.txt";
    QTest::newRow("ends in slash") << "/data/folder/" << "";
    QTest::newRow("nested") << "/a/b/c.tar.gz" << "c.tar.gz";
}

void TestResultsTable::fileNameCell()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    ResultsHarness harness;
    harness.addRow(0, makeEntry(path, true));
    QCOMPARE(harness.label(0, NameCol)->text(), name);
    QCOMPARE(harness.pathAt(0), path);
}

void TestResultsTable::groupColours_data()
{
    QTest::addColumn<QString>("heads");   // H a group head, m a member, in row order
    QTest::addColumn<QStringList>("colours");
    QTest::newRow("fresh window") << "HmmHmHHm"
                                  << QStringList({"#6cc", "#6cc", "#6cc", "#9c0", "#9c0", "#f90",
                                                  "#6cc", "#6cc"});
    QTest::newRow("member before any head") << "mH"
                                            << QStringList({"#f90", "#6cc"});
}

void TestResultsTable::groupColours()
{
    QFETCH(QString, heads);
    QFETCH(QStringList, colours);
    ResultsHarness harness;
    for (int row = 0; row < heads.size(); ++row)
        harness.addRow(row, makeEntry(QString("/d/%1.bin").arg(row), heads.at(row) == 'H'));
    QStringList seen;
    for (int row = 0; row < heads.size(); ++row) {
        const QString style = harness.label(row, NameCol)->styleSheet();
        seen << style.mid(QString("background-color:").size()).chopped(1);
    }
    QCOMPARE(seen, colours);
}

void TestResultsTable::lockBoxGovernsTrashButton()
{
    ResultsHarness harness;
    harness.addRow(0, makeEntry(sandbox->root() + "/head.txt", true));
    harness.addRow(1, makeEntry(sandbox->root() + "/member.txt", false));
    harness.table.resize(900, 300);
    harness.table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&harness.table));

    // A locked row cannot be trashed.
    QTest::mouseClick(harness.trashButton(0), Qt::LeftButton);
    QVERIFY(harness.trashCalls.isEmpty());

    QTest::mouseClick(harness.lockBox(0), Qt::LeftButton);
    QVERIFY(!harness.lockBox(0)->isChecked());
    QVERIFY(harness.trashButton(0)->isEnabled());
    QTest::mouseClick(harness.trashButton(0), Qt::LeftButton);
    QCOMPARE(harness.trashCalls.size(), 1);
    QCOMPARE(harness.trashCalls.first().first, 0);

    QTest::mouseClick(harness.lockBox(0), Qt::LeftButton);
    QVERIFY(!harness.trashButton(0)->isEnabled());
    QTest::mouseClick(harness.lockBox(1), Qt::LeftButton);
    QVERIFY(harness.lockBox(1)->isChecked());
    QVERIFY(!harness.trashButton(1)->isEnabled());
    QTest::mouseClick(harness.lockBox(1), Qt::LeftButton);
    QVERIFY(harness.trashButton(1)->isEnabled());
    QVERIFY(!harness.trashButton(0)->isEnabled());
}

// Rows arrive at their entry's position, so later rows push earlier ones
// down; each row's widgets must still act on their own row.
void TestResultsTable::rowsInsertedAboveKeepTheirActions()
{
    ResultsHarness harness;
    harness.addRow(0, makeEntry("/d/a", true));
    harness.addRow(1, makeEntry("/d/b", false));
    harness.addRow(0, makeEntry("/d/c", false));
    harness.addRow(2, makeEntry("/d/d", false));
    QStringList order;
    for (int row = 0; row < harness.table.rowCount(); ++row)
        order << harness.pathAt(row);
    QCOMPARE(order, QStringList({"/d/c", "/d/a", "/d/d", "/d/b"}));

    harness.trashButton(3)->click();
    QCOMPARE(harness.trashCalls.size(), 1);
    QCOMPARE(harness.trashCalls.first(), qMakePair(3, QString("/d/b")));

    // The head, now at row 1, unlocks its own trash button and no other.
    harness.lockBox(1)->click();
    QVERIFY(harness.trashButton(1)->isEnabled());
    harness.lockBox(1)->click();
    QVERIFY(!harness.trashButton(1)->isEnabled());
    for (int row : {0, 2, 3})
        QVERIFY(harness.trashButton(row)->isEnabled());
    harness.lockBox(2)->click();
    QVERIFY(!harness.trashButton(2)->isEnabled());
    QVERIFY(harness.trashButton(3)->isEnabled());

    harness.detailsButton(1)->click();
    harness.detailsButton(3)->click();
    QCOMPARE(harness.detailsCalls, QStringList({"/d/a", "/d/b"}));
}

void TestResultsTable::trashHidesOnlyItsRow()
{
    const QString folder = sandbox->makeFolder("trashrow");
    ResultsHarness harness;
    harness.trashForReal = true;
    for (const QString &name : {"keep.txt", "go.txt", "other.txt"})
        QVERIFY(writeFile(folder + "/" + name, name.toUtf8()));
    harness.addRow(0, makeEntry(folder + "/keep.txt", true));
    harness.addRow(1, makeEntry(folder + "/go.txt", false));
    harness.addRow(1, makeEntry(folder + "/other.txt", false));
    harness.addRow(0, makeEntry(folder + "/gone-already.txt", true));

    harness.trashButton(3)->click();
    harness.lockBox(0)->click();
    harness.trashButton(0)->click();

    QCOMPARE(harness.table.rowCount(), 4);
    QVERIFY(harness.table.isRowHidden(0));
    QVERIFY(!harness.table.isRowHidden(1));
    QVERIFY(!harness.table.isRowHidden(2));
    QVERIFY(harness.table.isRowHidden(3));
    QVERIFY(!QFileInfo::exists(folder + "/go.txt"));
    QVERIFY(QFileInfo::exists(folder + "/keep.txt"));
    QVERIFY(QFileInfo::exists(folder + "/other.txt"));
    QStringList trashedPaths;
    for (const TrashedFile &file : trashedFiles(sandbox->dataHome() + "/Trash"))
        trashedPaths << file.originalPath;
    QCOMPARE(trashedPaths, QStringList({folder + "/go.txt"}));

    // A hidden row still finds itself.
    harness.trashButton(3)->click();
    QCOMPARE(harness.trashCalls.last(), qMakePair(3, folder + "/go.txt"));
}

void TestResultsTable::rowOfCellWidgetFindsHolders()
{
    ResultsHarness harness;
    harness.addRow(0, makeEntry("/d/a", true));
    harness.addRow(1, makeEntry("/d/b", false));
    QTableWidget *table = &harness.table;

    QCOMPARE(rowOfCellWidget(table, harness.trashButton(1), TrashCol), 1);
    QCOMPARE(rowOfCellWidget(table, table->cellWidget(1, TrashCol), TrashCol), 1);
    QCOMPARE(rowOfCellWidget(table, harness.lockBox(0), LockCol), 0);
    // The widget is looked for in the given column only.
    QCOMPARE(rowOfCellWidget(table, harness.trashButton(1), LockCol), -1);
    QPushButton stray;
    QCOMPARE(rowOfCellWidget(table, &stray, TrashCol), -1);
    QCOMPARE(rowOfCellWidget(table, nullptr, TrashCol), -1);
    QCOMPARE(rowOfCellWidget(table, harness.trashButton(1), 6), -1);

    QCOMPARE(rowTrashButton(table, 2, TrashCol), nullptr);
    QCOMPARE(rowTrashButton(table, 0, PathCol), nullptr);
}

// After "清空" during a search, later rows still carry their old positions.
void TestResultsTable::rowPastTheEndIsAppended()
{
    ResultsHarness harness;
    harness.addRow(0, makeEntry("/d/a", true));
    QCOMPARE(harness.addRow(7, makeEntry("/d/b", false)), 1);
    QCOMPARE(harness.addRow(3, makeEntry("/d/c", false)), 2);
    QCOMPARE(harness.table.rowCount(), 3);
    QCOMPARE(harness.pathAt(1), QString("/d/b"));
    QCOMPARE(harness.pathAt(2), QString("/d/c"));
    QCOMPARE(harness.label(2, NameCol)->text(), QString("c"));
    harness.trashButton(2)->click();
    QCOMPARE(harness.trashCalls.last(), qMakePair(2, QString("/d/c")));
    harness.lockBox(1)->click();
    QVERIFY(!harness.trashButton(1)->isEnabled());
    QVERIFY(harness.trashButton(2)->isEnabled());
}

void TestResultsTable::batchShowsTheLastRowWithFocus()
{
    QWidget window;
    const auto harness = std::make_unique<ResultsHarness>();
    harness->table.setParent(&window);
    harness->table.setGeometry(0, 0, 800, 300);
    // Another widget that can take the focus when the table hides.
    auto *other = new QPushButton("other", &window);
    other->setGeometry(0, 300, 80, 20);
    window.resize(800, 320);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    harness->table.setFocus();
    QCOMPARE(QApplication::focusWidget(), &harness->table);
    harness->addRow(0, makeEntry("/d/first", true));
    {
        // A batch that adds nothing changes nothing.
        ResultsTableBatch empty(&harness->table);
    }
    QCOMPARE(QApplication::focusWidget(), &harness->table);
    QCOMPARE(harness->table.currentRow(), 0);
    QCOMPARE(harness->table.currentColumn(), 0);
    {
        ResultsTableBatch batch(&harness->table);
        for (int row = 1; row < 60; ++row)
            harness->addRow(row, makeEntry(QString("/d/%1").arg(row), row % 4 == 0));
        harness->addRow(30, makeEntry("/d/middle", false));
    }
    QVERIFY(harness->table.isVisible());
    QCOMPARE(QApplication::focusWidget(), &harness->table);
    QCOMPARE(harness->table.rowCount(), 61);
    QCOMPARE(harness->pathAt(31), QString("/d/30"));
    QCOMPARE(harness->pathAt(30), QString("/d/middle"));
    QCOMPARE(harness->table.currentRow(), 30);
    QTRY_VERIFY(harness->table.viewport()->rect().contains(
        harness->table.visualItemRect(harness->table.item(30, PathCol)).center()));
    // Widgets of the batch sit in their cells once shown.
    QTRY_VERIFY(harness->trashButton(30)->isVisible());
    harness->trashButton(30)->click();
    QCOMPARE(harness->trashCalls.last(), qMakePair(30, QString("/d/middle")));
}

void TestResultsTable::batchLeavesHiddenTableHidden()
{
    QWidget window;
    const auto harness = std::make_unique<ResultsHarness>();
    harness->table.setParent(&window);
    harness->table.hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    {
        ResultsTableBatch batch(&harness->table);
        harness->addRow(0, makeEntry("/d/a", true));
    }
    QVERIFY(harness->table.isHidden());
    QCOMPARE(harness->table.rowCount(), 1);
}

QTEST_MAIN(TestResultsTable)
#include "tst_resultstable.moc"
