// Where the results table draws the controls of its rows: each lies inside
// its own cell, after a batch of rows, when a column is resized, when the
// table scrolls and when rows go in above; and a click there works it.
#include "resultsbatch.h"
#include "resultsmodel.h"
#include "resultsview.h"
#include "testsandbox.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QtTest>

#include <memory>

namespace {

// An even count, so entryAt() makes 60 complete pairs, far more rows than fit a table 400 pixels
// high.
const int rowCount = 120;

// Rows 2n and 2n+1 share folder n: row 4 gives /data/g2/a.txt with isFirst true, row 5 gives
// /data/g2/b.txt with isFirst false.
DupEntry entryAt(int row)
{
    DupEntry entry;
    entry.path = QStringLiteral("/data/g%1/%2.txt").arg(row / 2).arg(row % 2 ? "b" : "a");
    entry.mtime = 1700000000;
    entry.isFirst = row % 2 == 0;
    return entry;
}

// "row, column: control rect not inside cell" for every misplaced control.
QStringList misplacedControls(const ResultsView &table)
{
    QStringList misplaced;
    // rowAt() returns -1 when no row lies at the top edge, hence the clamp to 0. Rows scrolled out
    // above are not checked.
    const int first = qMax(0, table.rowAt(0));
    for (int row = first; row < table.rowCount(); ++row) {
        for (int column = 0; column < table.model()->columnCount(); ++column) {
            const QRect control = table.controlRect(row, column);
            // Cells without a control are passed over, so an empty list alone does not prove that
            // controls are there; the click at the end of the test shows it for the trash button.
            if (control.isEmpty())
                continue;
            const QRect cell = table.visualRect(table.model()->index(row, column));
            // The minimum of 10 pixels catches a control squeezed to a sliver, which would still
            // count as lying inside its cell.
            if (!cell.contains(control) || control.width() < 10 || control.height() < 10)
                misplaced << QStringLiteral("%1, %2: %3,%4 %5x%6 not in %7,%8 %9x%10")
                                 .arg(row)
                                 .arg(column)
                                 .arg(control.x())
                                 .arg(control.y())
                                 .arg(control.width())
                                 .arg(control.height())
                                 .arg(cell.x())
                                 .arg(cell.y())
                                 .arg(cell.width())
                                 .arg(cell.height());
        }
    }
    return misplaced;
}

} // namespace

class TestCellGeometry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void controlsSitInTheirCells_data();
    void controlsSitInTheirCells();

private:
    std::unique_ptr<TestSandbox> sandbox;
};

void TestCellGeometry::initTestCase()
{
    sandbox = std::make_unique<TestSandbox>();
}

void TestCellGeometry::controlsSitInTheirCells_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("after the batch") << "";
    QTest::newRow("a column widened") << "widen";
    QTest::newRow("the window narrowed") << "narrow";
    QTest::newRow("scrolled to the middle") << "scroll";
    QTest::newRow("rows inserted at the top") << "insert";
}

void TestCellGeometry::controlsSitInTheirCells()
{
    QFETCH(QString, change);

    ResultsView table;
    ResultsModel *model = table.resultsModel();
    table.resize(700, 400);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    QList<int> trashed;
    QObject::connect(&table, &ResultsView::trashRequested, &table,
                     [&trashed](int row) { trashed << row; });
    {
        // The inner scope ends the batch before the table is changed or measured.
        ResultsTableBatch batch(&table);
        for (int row = 0; row < rowCount; ++row)
            model->addEntry(row, entryAt(row));
    }

    if (change == QLatin1String("widen"))
        table.setColumnWidth(ResultsModel::NameColumn, 180);
    else if (change == QLatin1String("narrow"))
        table.resize(450, 400);
    else if (change == QLatin1String("scroll"))
        table.verticalScrollBar()->setValue(table.verticalScrollBar()->maximum() / 2);
    else if (change == QLatin1String("insert")) {
        // Each entry goes in at row 0, so the four end up in reverse order, entryAt(3) on top, and
        // every earlier row moves down by four.
        ResultsTableBatch batch(&table);
        for (int row = 0; row < 4; ++row)
            model->addEntry(0, entryAt(row));
    }

    QCOMPARE(misplacedControls(table), QStringList());
    // The first member row in view, clicked where its trash button is drawn.
    int row = qMax(0, table.rowAt(0));
    // Locked rows are skipped. Were all of them locked, the loop would stop at rowCount() and the
    // next check would fail before a rect is asked for.
    while (row < table.rowCount() && model->isLocked(row))
        ++row;
    QVERIFY(row < table.rowCount());
    const QRect trash = table.controlRect(row, ResultsModel::TrashColumn);
    // The rect is in viewport coordinates, so the click must go to the viewport and not to the
    // table itself. The whole list is compared: a second signal or another row fails too.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, trash.center());
    QCOMPARE(trashed, QList<int>{row});
}

QTEST_MAIN(TestCellGeometry)
#include "tst_cellgeometry.moc"
