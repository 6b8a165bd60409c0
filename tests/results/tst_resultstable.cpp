/*
 * Checks the results table from the outside: what its cells show, how their controls react to
 * clicks and keys, and where the view stays while rows go in. Tests put rows into a ResultsHarness
 * through addRow, then read them back through the model, the view or a CellControl. Clicks and
 * keys come back as entries in the harness's trashCalls, detailsCalls and openCalls, which the
 * tests compare with the row and path they aimed at. The sandbox and the time zone flag are shared
 * and set once in initTestCase before the tests run. The batch tests need a window that really is
 * shown, because focus, pointer and scroll position are what they measure.
 */
#include "cellcontrol.h"
#include "fileentry.h"
#include "filesystemfixtures.h"
#include "modalanswerer.h"
#include "resultsharness.h"
#include "resultactions.h"
#include "resultsbatch.h"
#include "resultsmodel.h"
#include "resultsview.h"
#include "testsandbox.h"
#include "timetext.h"
#include "trashedfile.h"

#include <QAccessible>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocumentFragment>
#include <QDir>
#include <QtTest>

#include <memory>

namespace {

// The table in a shown window, beside a button that has the focus, so that
// the user is away from the table until a test says otherwise.
struct TableBesideAButton
{
    // Declared before the harness so that it is destroyed after it. The table is a child of this
    // window but belongs to the harness; if the window went first, it would delete its child and
    // the harness would destroy the table a second time.
    QWidget window;
    std::unique_ptr<ResultsHarness> harness = std::make_unique<ResultsHarness>();
    // Null until showWithRows has run; the window owns the button as its parent.
    QPushButton *other = nullptr;

    // Rows named /d/0 onwards, every fourth the head of a group.
    bool showWithRows(int count)
    {
        // The table becomes a child before the window is shown, so that window.show() shows it
        // too. A child added to a window already on screen would need a show() of its own.
        ResultsView &table = harness->table;
        table.setParent(&window);
        table.setGeometry(0, 0, 800, 300);
        other = new QPushButton("other", &window);
        other->setGeometry(0, 300, 80, 20);
        window.resize(800, 320);
        window.show();
        // Focus can only be given inside the active window. The result goes back as a bool because
        // a QVERIFY in here would leave only this helper and let the test run on; callers put the
        // call in a QVERIFY of their own.
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        // The focus is moved away before the first row goes in, so all rows are added with the
        // user away and the current cell ends on the last of them.
        other->setFocus();
        for (int row = 0; row < count; ++row)
            harness->addRow(row, makeEntry(QString("/d/%1").arg(row), row % 4 == 0));
        return true;
    }
};

} // namespace

class TestResultsTable : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs the private slots as tests, initTestCase ahead of them. A slot ending in _data
    // fills the table of cases for the slot it is named after, which then runs once per case and
    // reads its values with QFETCH.
    void initTestCase();
    void columnKeys();
    void setupColumns_data();
    void setupColumns();
    void setupTable();
    void rowCells_data();
    void rowCells();
    void fileNameCell_data();
    void fileNameCell();
    void namesAreNeverMarkup_data();
    void namesAreNeverMarkup();
    void timeCell_data();
    void timeCell();
    void groupColours_data();
    void groupColours();
    void lockBoxGovernsTrashButton();
    void rowsInsertedAboveKeepTheirActions();
    void trashHidesOnlyItsRow();
    void rowAccessors();
    void rowPastTheEndIsAppended();
    void batchHoldsTheView_data();
    void batchHoldsTheView();
    void batchHoldsTheRowUnderThePointer();
    void batchLeavesHiddenTableHidden();

private:
    std::unique_ptr<TestSandbox> sandbox;
    // Stays false where the zone could not be set; the checks of times written out in full depend
    // on it.
    bool shanghai = false;
};

void TestResultsTable::initTestCase()
{
    // The zone's result is kept rather than verified: without it only the time texts cannot be
    // compared, so timeCell is skipped and rowCells leaves out one check, while the other tests
    // still run.
    sandbox = std::make_unique<TestSandbox>();
    shanghai = useShanghaiTime();
}

void TestResultsTable::columnKeys()
{
    // The columns in their order, each header as the window shows it.
    ResultsModel model;
    // A model with no view and no rows is enough here, as the headers come from the model alone.
    QStringList headers;
    for (int column = 0; column < model.columnCount(); ++column)
        headers << model.headerData(column, Qt::Horizontal).toString();
    QCOMPARE(
        headers,
        QStringList({"锁定", "路径（双击或右键打开）", "文件名", "修改时间", "详细信息", "操作"}));
}

void TestResultsTable::setupColumns_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("resizeMode");
    QTest::newRow("lock") << int(LockCol) << "锁定" << 40 << int(QHeaderView::Interactive);
    // A width of -1 means the width is not checked: a stretched column takes what space the others
    // leave, so it has no fixed number.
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
    ResultsView &table = harness.table;
    QCOMPARE(table.model()->columnCount(), 6);
    QCOMPARE(table.model()->headerData(column, Qt::Horizontal).toString(), label);
    QCOMPARE(int(table.horizontalHeader()->sectionResizeMode(column)), resizeMode);
    // The toolkit makes no section narrower than its header's font allows.
    if (width >= 0)
        QCOMPARE(table.columnWidth(column),
                 qMax(width, table.horizontalHeader()->minimumSectionSize()));
}

void TestResultsTable::setupTable()
{
    // Both style sheets are compared as whole strings, so a change to a colour or a space in them
    // has to be made here as well.
    ResultsHarness harness;
    ResultsView &table = harness.table;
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

    // The default section size is only what new rows start from, so the height is checked on a
    // real row too.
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
    // This row goes in first, with the opposite flag, and the row under test is then inserted
    // above it. Either way there is one head and one member, and a mix-up between the two rows
    // shows in the lock and the trash button.
    harness.addRow(0, makeEntry("/d/x.txt", !isFirst));
    const DupEntry entry = makeEntry("/data/照片/IMG 01.jpg", isFirst, 1672599845);
    harness.addRow(0, entry);
    ResultsView &table = harness.table;

    QCOMPARE(table.rowCount(), 2);
    // A current cell on the older row would have been pushed down to row 1 by the insertion, so
    // row 0 here means the new row was made current.
    QCOMPARE(table.currentIndex().row(), 0);
    QCOMPARE(table.currentIndex().column(), 0);

    const CellControl lock = harness.lockBox(0);
    QVERIFY(lock);
    QCOMPARE(lock->isChecked(), isFirst);
    QCOMPARE(lock->text(), QString());

    // The cell shows the path with the platform's separators, while the entry behind it, read next
    // through EntryRole, keeps the path as it was given.
    QCOMPARE(resultCellText(&table, 0, PathCol), QDir::toNativeSeparators(entry.path));
    const DupEntry shown =
        table.model()->index(0, PathCol).data(ResultsModel::EntryRole).value<DupEntry>();
    QCOMPARE(shown.path, entry.path);
    QCOMPARE(shown.mtime, entry.mtime);
    QCOMPARE(shown.isFirst, isFirst);
    // Only the path and the two buttons' cells have no control of their own.
    for (int column : {PathCol, NameCol, TimeCol})
        QVERIFY2(!CellControl(&table, 0, column), qPrintable(QString::number(column)));

    QCOMPARE(harness.text(0, NameCol), QString("IMG 01.jpg"));
    QCOMPARE(harness.model().colour(0), ResultsModel::groupColour(harness.groupCount));
    // 1672599845 is 19:04:05 UTC on 1 January 2023; eight hours on, it is 03:04:05 the next day. A
    // missed zone would therefore show in the date as well as in the hour.
    if (shanghai)
        QCOMPARE(harness.text(0, TimeCol), QString("2023-01-02 03:04:05"));

    const CellControl details = harness.detailsButton(0);
    QVERIFY(details);
    QCOMPARE(details->text(), QString("查看"));
    QVERIFY(details->isEnabled());

    const CellControl trash = harness.trashButton(0);
    QVERIFY(trash);
    QCOMPARE(trash->text(), QString("移入回收站"));
    QCOMPARE(trash->isEnabled(), !isFirst);

    // Building the row runs none of its reactions.
    QVERIFY(harness.trashCalls.isEmpty());
    QVERIFY(harness.detailsCalls.isEmpty());
}

// The name is what follows the last slash: the whole path when there is none, and nothing when the
// path ends in one.
void TestResultsTable::fileNameCell_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("no slash") << "plain.txt"
                              << "plain.txt";
    QTest::newRow("ends in slash") << "/data/folder/"
                                   << "";
    QTest::newRow("nested") << "/a/b/c.tar.gz"
                            << "c.tar.gz";
}

void TestResultsTable::fileNameCell()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    ResultsHarness harness;
    harness.addRow(0, makeEntry(path, true));
    QCOMPARE(harness.text(0, NameCol), name);
    // The path must stay whole even where the name cell is empty, as for "/data/folder/".
    QCOMPARE(harness.pathAt(0), path);
}

void TestResultsTable::namesAreNeverMarkup_data()
{
    QTest::addColumn<QString>("name");
    // Names cannot hold "/", so no closing tags.
    QTest::newRow("bold tag") << QStringLiteral("a<b>bold.txt");
    QTest::newRow("image tag") << QStringLiteral("<img src=\"x.png\">.png");
    QTest::newRow("line break") << QStringLiteral("one<br>two");
    QTest::newRow("entity") << QStringLiteral("&lt;x&gt;.txt");
    QTest::newRow("heading") << QStringLiteral("<h1>big");
}

void TestResultsTable::namesAreNeverMarkup()
{
    QFETCH(QString, name);
    ResultsHarness harness;
    harness.addRow(0, makeEntry("/d/" + name, true));
    QCOMPARE(harness.text(0, NameCol), name);
    // The cells are drawn by labels that show their text as it is.
    harness.table.resize(600, 200);
    harness.table.show();
    // The labels are looked at only after a paint: the window has to be exposed first, and
    // repaint() then draws at once instead of waiting for the event loop.
    QVERIFY(QTest::qWaitForWindowExposed(&harness.table));
    harness.table.viewport()->repaint();
    int drawn = 0;
    const auto labels = harness.table.viewport()->findChildren<QLabel *>();
    for (const QLabel *label : labels) {
        if (label->text().isEmpty())
            continue;
        ++drawn;
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }
    // Without this count the loop above would pass when it found no label at all. One row painted
    // leaves two labels with text.
    QCOMPARE(drawn, 2);
    // What a screen reader is given is what the cell shows.
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(&harness.table);
    // Qt keeps the accessible interfaces itself, so the test must not delete the pointers it gets
    // here.
    QVERIFY(table && table->tableInterface());
    QAccessibleInterface *shown = table->tableInterface()->cellAt(0, NameCol);
    QVERIFY(shown);
    QCOMPARE(shown->text(QAccessible::Name), name);
    // A tip is taken for markup when it looks like it, as a label's text is.
    for (int column : {PathCol, NameCol}) {
        // The tip is read as the user would see it: text that looks like markup is converted,
        // other text is taken as it is. A tip handed over unescaped would fail, since
        // "a<b>bold.txt" would read "abold.txt" and "&lt;x&gt;.txt" would read "<x>.txt".
        const QString tip =
            harness.table.model()->index(0, column).data(Qt::ToolTipRole).toString();
        const QString tipShows =
            Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
        // The name's tip goes on with its size and its group's.
        QCOMPARE(column == PathCol ? tipShows : tipShows.section(QChar('\n'), 0, 0),
                 column == PathCol ? QDir::toNativeSeparators("/d/" + name) : name);
    }
}

void TestResultsTable::timeCell_data()
{
    QTest::addColumn<qint64>("mtime");
    QTest::addColumn<QString>("text");
    // 2147483647 is the largest signed 32-bit number, 03:14:07 UTC and so 11:14:07 in Shanghai.
    // The next case is one second later, where a time held in 32 bits would wrap round to a date
    // long before 1970.
    QTest::newRow("last 32-bit second") << Q_INT64_C(2147483647) << "2038-01-19 11:14:07";
    QTest::newRow("after 2038") << Q_INT64_C(2147483648) << "2038-01-19 11:14:08";
    QTest::newRow("year 2100") << Q_INT64_C(4102444800) << "2100-01-01 08:00:00";
    // -1 is a real time, the last second before 1970 began in UTC, and must not be taken for a
    // missing one. In Shanghai it is already the morning of 1 January.
    QTest::newRow("before 1970") << Q_INT64_C(-1) << "1970-01-01 07:59:59";
}

void TestResultsTable::timeCell()
{
    QFETCH(qint64, mtime);
    QFETCH(QString, text);
    if (!shanghai)
        QSKIP(notShanghaiTime());
    ResultsHarness harness;
    harness.addRow(0, makeEntry("/d/late.txt", true, mtime));
    QCOMPARE(harness.text(0, TimeCol), text);
}

void TestResultsTable::groupColours_data()
{
    QTest::addColumn<QString>("heads"); // H a group head, m a member, in row order
    QTest::addColumn<QStringList>("colours");
    // Three colours go round, and a head moves on to the next: the four heads get #6cc, #9c0, #f90
    // and #6cc again, and members take the colour of the head above them.
    QTest::newRow("fresh window") << "HmmHmHHm"
                                  << QStringList({"#6cc", "#6cc", "#6cc", "#9c0", "#9c0", "#f90",
                                                  "#6cc", "#6cc"});
    // A member with no head yet gets #f90, the colour a third group has, so the first head after
    // it still starts at #6cc.
    QTest::newRow("member before any head") << "mH" << QStringList({"#f90", "#6cc"});
}

void TestResultsTable::groupColours()
{
    QFETCH(QString, heads);
    QFETCH(QStringList, colours);
    ResultsHarness harness;
    for (int row = 0; row < heads.size(); ++row)
        harness.addRow(row, makeEntry(QString("/d/%1.bin").arg(row), heads.at(row) == 'H'));
    QStringList seen;
    for (int row = 0; row < heads.size(); ++row)
        seen << harness.model().colour(row);
    QCOMPARE(seen, colours);
}

void TestResultsTable::lockBoxGovernsTrashButton()
{
    // trashForReal is not set, so a click on the trash button is recorded and the same row can be
    // locked and unlocked again in the steps after it. The head starts locked and the member
    // unlocked.
    ResultsHarness harness;
    harness.addRow(0, makeEntry(sandbox->root() + "/head.txt", true));
    harness.addRow(1, makeEntry(sandbox->root() + "/member.txt", false));
    harness.table.resize(900, 300);
    harness.table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&harness.table));

    // A locked row cannot be trashed.
    harness.trashButton(0).click();
    QVERIFY(harness.trashCalls.isEmpty());

    harness.lockBox(0).click();
    QVERIFY(!harness.lockBox(0)->isChecked());
    QVERIFY(harness.trashButton(0)->isEnabled());
    harness.trashButton(0).click();
    QCOMPARE(harness.trashCalls.size(), 1);
    QCOMPARE(harness.trashCalls.first().first, 0);

    // From here on the two rows are switched in turn, to show that a lock reaches its own row's
    // button and leaves the other's as it was.
    harness.lockBox(0).click();
    QVERIFY(!harness.trashButton(0)->isEnabled());
    harness.lockBox(1).click();
    QVERIFY(harness.lockBox(1)->isChecked());
    QVERIFY(!harness.trashButton(1)->isEnabled());
    harness.lockBox(1).click();
    QVERIFY(harness.trashButton(1)->isEnabled());
    QVERIFY(!harness.trashButton(0)->isEnabled());
}

// Rows arrive at their entry's position, so later rows push earlier ones
// down; each row's widgets must still act on their own row.
void TestResultsTable::rowsInsertedAboveKeepTheirActions()
{
    // The order grows as a, then a b, then c a b, then c a d b. So "/d/b", put in at row 1, ends
    // at row 3, and a control that remembered the row it was made for would report 1.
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
    if (runsUnderWine())
        QSKIP(noBinUnderWine());
    const QString folder = sandbox->makeFolder("trashrow");
    ResultsHarness harness;
    harness.trashForReal = true;
    for (const QString &name : QStringList{"keep.txt", "go.txt", "other.txt"})
        QVERIFY(writeFile(folder + "/" + name, name.toUtf8()));
    // The rows end as gone-already, keep, other, go: other goes in above go, and gone-already
    // above them all. That is why go.txt is clicked at row 3 and the file that was never written
    // at row 0.
    harness.addRow(0, entryOfFile(folder + "/keep.txt", true));
    harness.addRow(1, entryOfFile(folder + "/go.txt", false));
    harness.addRow(1, entryOfFile(folder + "/other.txt", false));
    harness.addRow(0, entryOfFile(folder + "/gone-already.txt", true));
    // Has to exist before the clicks: the notice about the missing file is modal and would hold up
    // the test with nobody to close it. Its text is kept for the check below.
    ModalAnswerer notices;

    harness.trashButton(3)->click();
    // The row went in as a head and is therefore locked; its trash button does nothing until this
    // click unlocks it.
    harness.lockBox(0)->click();
    harness.trashButton(0)->click();

    // A row whose file went to the bin is hidden, not removed, so the count and the numbers of the
    // other rows stay the same.
    QCOMPARE(harness.table.rowCount(), 4);
    // Nothing was there to move: the row stays, and says why.
    QVERIFY(!harness.table.isRowHidden(0));
    QCOMPARE(notices.seenTexts(),
             QStringList({QStringLiteral("文件在查找之后已更改或已不存在，未移入回收站：") + folder
                          + "/gone-already.txt"}));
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

    // A hidden row still knows its own file, and cannot be clicked again.
    QCOMPARE(harness.model().entry(3).path, folder + "/go.txt");
    const int calls = harness.trashCalls.size();
    harness.trashButton(3)->click();
    QCOMPARE(harness.trashCalls.size(), calls);
}

void TestResultsTable::rowAccessors()
{
    ResultsHarness harness;
    harness.addRow(0, makeEntry("/d/a", true, 100));
    harness.addRow(1, makeEntry("/d/b", false, 200));
    ResultsView *table = &harness.table;
    ResultsModel &model = harness.model();

    QVERIFY(model.isLocked(0));
    QVERIFY(!model.isLocked(1));
    QCOMPARE(model.entry(1).path, QString("/d/b"));
    QCOMPARE(model.entry(1).mtime, 200);
    // The trash button follows the lock, set by the model as a click sets it.
    model.setLocked(1, true);
    QVERIFY(model.isLocked(1));
    QVERIFY(!harness.trashButton(1)->isEnabled());
    QVERIFY(!harness.trashButton(0)->isEnabled());
    // The other way in: an edit of the check state through the model's general setData must reach
    // the trash button just as setLocked does, and report that it was accepted.
    QVERIFY(model.setData(model.index(0, LockCol), Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(harness.trashButton(0)->isEnabled());

    // Rows that are not there have nothing.
    for (int row : {-1, 2}) {
        QCOMPARE(model.entry(row).path, QString());
        QVERIFY(!model.isLocked(row));
        QVERIFY(!harness.trashButton(row)->isEnabled());
        QVERIFY(table->controlRect(row, TrashCol).isEmpty());
        // Locking a row that is not there must change nothing; the row count after the loop shows
        // that none was added. With two rows, -1 and 2 are the nearest numbers outside the range
        // on either side.
        model.setLocked(row, true);
    }
    QCOMPARE(table->rowCount(), 2);
    QVERIFY(table->controlRect(0, PathCol).isEmpty());
    // The columns run from 0 to 5, so 6 is the first one past the end.
    QVERIFY(table->controlRect(0, 6).isEmpty());
}

// After "清空" during a search, later rows still carry their old positions.
void TestResultsTable::rowPastTheEndIsAppended()
{
    ResultsHarness harness;
    harness.addRow(0, makeEntry("/d/a", true));
    // addRow returns the row really used. Position 7 with one row in the table becomes 1, and
    // position 3 with two rows becomes 2, so callers have to go on with the returned number and
    // not with the one they asked for.
    QCOMPARE(harness.addRow(7, makeEntry("/d/b", false)), 1);
    QCOMPARE(harness.addRow(3, makeEntry("/d/c", false)), 2);
    QCOMPARE(harness.table.rowCount(), 3);
    QCOMPARE(harness.pathAt(1), QString("/d/b"));
    QCOMPARE(harness.pathAt(2), QString("/d/c"));
    QCOMPARE(harness.text(2, NameCol), QString("c"));
    harness.trashButton(2)->click();
    QCOMPARE(harness.trashCalls.last(), qMakePair(2, QString("/d/c")));
    harness.lockBox(1)->click();
    QVERIFY(!harness.trashButton(1)->isEnabled());
    QVERIFY(harness.trashButton(2)->isEnabled());
}

void TestResultsTable::batchHoldsTheView_data()
{
    // The word picks the branch in the test: empty leaves the focus on the other button, "focus"
    // enters the table by the keyboard, "click" scrolls a step and clicks row 5.
    QTest::addColumn<QString>("user");
    QTest::newRow("away") << "";
    QTest::newRow("focus") << "focus";
    QTest::newRow("clicked a row") << "click";
}

// Rows going in never scroll to the newest row. While the user is at the
// table, the row the keys act on stays the same, and so does the place on
// screen of the row the user looks at; away, each new row is the current
// cell and the first rows stay in view.
void TestResultsTable::batchHoldsTheView()
{
    QFETCH(QString, user);
    TableBesideAButton fixture;
    QVERIFY(fixture.showWithRows(40));
    ResultsHarness *harness = fixture.harness.get();
    ResultsView &table = harness->table;
    // The newest row is current, yet the view has not followed it: row 0 is still at the top.
    QCOMPARE(table.currentIndex().row(), 39);
    QCOMPARE(table.rowAt(0), 0);

    QString aimed;
    int aimedY = -1;
    if (user == "focus") {
        table.setFocus(Qt::TabFocusReason);
        // The keys act on a row in view, not on the last one built.
        QCOMPARE(table.rowAt(0), 0);
        QCOMPARE(table.currentIndex().row(), 0);
        aimed = "/d/0";
        aimedY = table.rowViewportPosition(0);
    } else if (user == "click") {
        // Scrolled first, so that the view is not at its very top when the batch starts; the row's
        // place is measured after both the scroll and the click. Row 5, at 36 pixels a row, is
        // still within the 300-pixel table.
        table.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        const QRect cell = table.visualRect(table.model()->index(5, PathCol));
        QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(table.currentIndex().row(), 5);
        aimed = "/d/5";
        aimedY = table.rowViewportPosition(5);
    }
    {
        // The batch lives only inside this block, so the checks after it see the table once the
        // batch has ended.
        ResultsTableBatch batch(&table);
        for (int row = 0; row < 20; ++row)
            harness->addRow(0, makeEntry(QString("/d/top%1").arg(row), row % 4 == 0));
        // Below both aimed rows, which are now at 20 ("/d/0") and 25 ("/d/5"), so this one must
        // not move them. The total is 40 + 20 + 1 = 61.
        harness->addRow(30, makeEntry("/d/middle", false));
    }
    QCOMPARE(table.rowCount(), 61);
    QCOMPARE(harness->pathAt(30), QString("/d/middle"));
    if (user.isEmpty()) {
        // Row 30 was the last one put in, so it is the current cell for a user who is away.
        QCOMPARE(table.currentIndex().row(), 30);
        QCOMPARE(table.rowAt(0), 0);
        return;
    }
    QCOMPARE(harness->pathAt(table.currentIndex().row()), aimed);
    // The row number has gone up by 20 while the place on screen is the same, so the view must
    // have scrolled along with the rows put in above.
    QCOMPARE(table.rowViewportPosition(table.currentIndex().row()), aimedY);
    // A key still acts on the aimed row.
    if (user == "focus")
        table.setFocus();
    QTest::keyClick(&table, Qt::Key_Return);
    QCOMPARE(harness->openCalls, QList<int>{table.currentIndex().row()});
}

// The pointer rests on a trash button, not clicked yet: rows going in above
// leave that button where the user aims, though the table was never touched.
void TestResultsTable::batchHoldsTheRowUnderThePointer()
{
    TableBesideAButton fixture;
    QVERIFY(fixture.showWithRows(40));
    ResultsHarness *harness = fixture.harness.get();
    ResultsView &table = harness->table;
    // Taken before the batch, as the place on screen the button has to keep.
    const QRect aimed = table.controlRect(5, TrashCol);
    QTest::mouseMove(table.viewport(), aimed.center());
    // The move reaches the viewport as an event, so the test waits until the viewport knows of the
    // pointer; a batch begun earlier would find no row under it.
    QTRY_VERIFY_WITH_TIMEOUT(table.viewport()->underMouse(), 30000);
    {
        ResultsTableBatch batch(&table);
        // These twenty take "/d/0" to row 20 and "/d/5" to row 25. The three that follow go in at
        // 22, between the two, and take "/d/5" on to 28.
        for (int row = 0; row < 20; ++row)
            harness->addRow(0, makeEntry(QString("/d/top%1").arg(row), row % 4 == 0));
        // Between the top row in view and the aimed one.
        for (int row = 0; row < 3; ++row)
            harness->addRow(22, makeEntry(QString("/d/between%1").arg(row), false));
    }
    QCOMPARE(table.rowCount(), 63);
    QCOMPARE(harness->pathAt(table.rowAt(aimed.center().y())), QString("/d/5"));
    // Holding the top row in place would not be enough: the three rows between would push the
    // button down by 3 × 36 = 108 pixels, and the click would land on another row.
    QCOMPARE(table.controlRect(28, TrashCol), aimed);

    // The click lands on the row aimed at.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, aimed.center());
    QCOMPARE(harness->trashCalls.size(), 1);
    QCOMPARE(harness->trashCalls.first().second, QString("/d/5"));
    // Off the table, for the tests that follow.
    QTest::mouseMove(fixture.other, fixture.other->rect().center());
}

void TestResultsTable::batchLeavesHiddenTableHidden()
{
    QWidget window;
    // Made after the window, so that it is destroyed first and takes its table out of the window
    // in time.
    const auto harness = std::make_unique<ResultsHarness>();
    harness->table.setParent(&window);
    // Hidden explicitly, or window.show() would show the table along with its parent.
    harness->table.hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    {
        ResultsTableBatch batch(&harness->table);
        harness->addRow(0, makeEntry("/d/a", true));
    }
    // isHidden() is about the table's own state and not its parent's, so a batch that simply
    // showed the table again at its end would be caught here.
    QVERIFY(harness->table.isHidden());
    QCOMPARE(harness->table.rowCount(), 1);
}

QTEST_MAIN(TestResultsTable)
#include "tst_resultstable.moc"
