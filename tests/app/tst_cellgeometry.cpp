// Where the results table puts the widgets of its rows: each fills its cell
// exactly, after a batch of rows, when a column is resized and when the
// table scrolls.
#include "resultsbatch.h"
#include "resultstable.h"
#include "testsandbox.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <QtTest>

#include <memory>

namespace {

const int rowCount = 120;

DupEntry entryAt(int row)
{
    DupEntry entry;
    entry.path = QStringLiteral("/data/g%1/%2.txt").arg(row / 2).arg(row % 2 ? "b" : "a");
    entry.mtime = 1700000000;
    entry.isFirst = row % 2 == 0;
    return entry;
}

// "row, column: widget geometry != cell" for every misplaced cell widget.
QStringList misplacedCells(const QTableWidget &table)
{
    QStringList misplaced;
    for (int row = 0; row < table.rowCount(); ++row) {
        for (int column = 0; column < table.columnCount(); ++column) {
            const QWidget *widget = table.cellWidget(row, column);
            if (!widget)
                continue;
            const QRect cell = table.visualRect(table.model()->index(row, column));
            if (widget->geometry() != cell) {
                misplaced << QStringLiteral("%1, %2: %3,%4 %5x%6 != %7,%8 %9x%10")
                                 .arg(row)
                                 .arg(column)
                                 .arg(widget->x())
                                 .arg(widget->y())
                                 .arg(widget->width())
                                 .arg(widget->height())
                                 .arg(cell.x())
                                 .arg(cell.y())
                                 .arg(cell.width())
                                 .arg(cell.height());
            }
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
    void widgetsFillTheirCells_data();
    void widgetsFillTheirCells();

private:
    std::unique_ptr<TestSandbox> sandbox;
};

void TestCellGeometry::initTestCase()
{
    sandbox = std::make_unique<TestSandbox>();
}

void TestCellGeometry::widgetsFillTheirCells_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("after the batch") << "";
    QTest::newRow("a column widened") << "widen";
    QTest::newRow("the window narrowed") << "narrow";
    QTest::newRow("scrolled to the middle") << "scroll";
    QTest::newRow("rows inserted at the top") << "insert";
}

void TestCellGeometry::widgetsFillTheirCells()
{
    QFETCH(QString, change);

    QTableWidget table;
    const QStringList keys = resultColumnKeys();
    setupResultsTable(&table, keys);
    table.resize(700, 400);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    QObject context;
    {
        ResultsTableBatch batch(&table);
        for (int row = 0; row < rowCount; ++row)
            buildResultRow(&table, keys, row, entryAt(row), groupColour(row / 2 + 1), &context, {}, {}, {});
    }

    if (change == QLatin1String("widen"))
        table.setColumnWidth(resultColumn(keys, QStringLiteral("文件名")), 180);
    else if (change == QLatin1String("narrow"))
        table.resize(450, 400);
    else if (change == QLatin1String("scroll"))
        table.verticalScrollBar()->setValue(table.verticalScrollBar()->maximum() / 2);
    else if (change == QLatin1String("insert")) {
        ResultsTableBatch batch(&table);
        for (int row = 0; row < 4; ++row)
            buildResultRow(&table, keys, 0, entryAt(row), groupColour(1), &context, {}, {}, {});
    }

    QTRY_COMPARE(misplacedCells(table), QStringList());
    QVERIFY(table.cellWidget(0, resultColumn(keys, QStringLiteral("锁定")))->width() > 0);
}

QTEST_MAIN(TestCellGeometry)
#include "tst_cellgeometry.moc"
