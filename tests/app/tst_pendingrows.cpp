// Rows waiting for the results table go in a slice at a time: the event loop
// runs between slices, rows keep the order of their batches, and a full
// table, a clear or a table that is gone drop what still waits.
#include "pendingrows.h"
#include "resultsmodel.h"
#include "resultsview.h"

#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// "row:path row:path ..." as one batch a take hands over.
QList<DupBatchEntry> batchOf(const QString &text)
{
    QList<DupBatchEntry> batch;
    for (const QString &element : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        DupBatchEntry entry;
        entry.row = element.section(QLatin1Char(':'), 0, 0).toInt();
        entry.entry.path = element.section(QLatin1Char(':'), 1);
        batch << entry;
    }
    return batch;
}

QStringList tablePaths(const ResultsView &table)
{
    QStringList paths;
    for (int row = 0; row < table.rowCount(); ++row)
        paths << table.resultsModel()->entry(row).path;
    return paths;
}

// A shown results table that takes rows up to capacity, as the window's
// does up to its row cap.
struct Fixture
{
    explicit Fixture(int capacity)
    {
        table->show();
        pending = std::make_unique<PendingRows>(
            table.get(),
            [this, capacity](const DupBatchEntry &element) {
                ++offered;
                ResultsModel *model = table->resultsModel();
                if (model->entryCount() >= capacity)
                    return false;
                model->addEntry(element.row, element.entry);
                return true;
            },
            nullptr);
        QObject::connect(pending.get(), &PendingRows::sliceAdded, pending.get(), [this] {
            shownAfterEverySlice = shownAfterEverySlice && table->isVisible();
        });
    }

    std::unique_ptr<ResultsView> table = std::make_unique<ResultsView>();
    std::unique_ptr<PendingRows> pending;
    int offered = 0;
    bool shownAfterEverySlice = true;
};

} // namespace

class TestPendingRows : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void slicesKeepOrder_data();
    void slicesKeepOrder();
    void clearDropsWaitingRows();
    void tableGoneWhileRowsWait();

private:
    int defaultBudget = 0;
};

// One row per slice: every row gives the event loop a turn.
void TestPendingRows::init()
{
    defaultBudget = PendingRows::sliceBudgetMsecs();
    PendingRows::setSliceBudgetMsecs(0);
}

void TestPendingRows::cleanup()
{
    PendingRows::setSliceBudgetMsecs(defaultBudget);
}

void TestPendingRows::slicesKeepOrder_data()
{
    QTest::addColumn<QStringList>("batches"); // the later ones come while rows wait
    QTest::addColumn<int>("capacity");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<int>("offered");

    QTest::newRow("one batch") << QStringList{"0:a 1:b 2:c 3:d"} << 100
                               << QStringList{"a", "b", "c", "d"} << 4;
    // Taken after the first batch: its rows are where the list had them then.
    QTest::newRow("later batch inserts between earlier rows")
        << QStringList{"0:a 1:b 2:c", "1:x 4:y", "0:z"} << 100
        << QStringList{"z", "a", "x", "b", "c", "y"} << 6;
    // Three slices at least: where zero timers are posted events (Windows),
    // the second slice is queued before the test's own call.
    QTest::newRow("full table drops the rest, later batches too")
        << QStringList{"0:a 1:b 2:c", "3:d"} << 3 << QStringList{"a", "b", "c"} << 4;
}

void TestPendingRows::slicesKeepOrder()
{
    QFETCH(QStringList, batches);
    QFETCH(int, capacity);
    QFETCH(QStringList, paths);
    QFETCH(int, offered);
    Fixture fixture(capacity);

    fixture.pending->append(batchOf(batches.first()));
    // The first slice goes in at once, the others on later turns.
    QCOMPARE(tablePaths(*fixture.table), QStringList{batchOf(batches.first()).first().entry.path});
    for (const QString &batch : batches.mid(1))
        fixture.pending->append(batchOf(batch));
    int rowsWhenCalled = -1;
    QMetaObject::invokeMethod(
        fixture.table.get(), [&] { rowsWhenCalled = fixture.table->rowCount(); },
        Qt::QueuedConnection);

    QTRY_VERIFY_WITH_TIMEOUT(fixture.pending->isEmpty(), 30000);
    QCOMPARE(tablePaths(*fixture.table), paths);
    QCOMPARE(fixture.offered, offered);
    QVERIFY(fixture.shownAfterEverySlice);
    QVERIFY2(rowsWhenCalled >= 1 && rowsWhenCalled < paths.size(),
             qPrintable(QString::number(rowsWhenCalled)));
    // Nothing left to come.
    QCoreApplication::processEvents();
    QCOMPARE(fixture.offered, offered);
}

void TestPendingRows::clearDropsWaitingRows()
{
    Fixture fixture(100);
    fixture.pending->append(batchOf("0:a 1:b 2:c"));
    QCOMPARE(tablePaths(*fixture.table), QStringList{"a"});

    fixture.pending->clear();
    QVERIFY(fixture.pending->isEmpty());
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(tablePaths(*fixture.table), QStringList{"a"});

    // Rows appended after the clear go in as usual.
    fixture.pending->append(batchOf("0:x 2:y"));
    QTRY_VERIFY_WITH_TIMEOUT(fixture.pending->isEmpty(), 30000);
    QCOMPARE(tablePaths(*fixture.table), QStringList({"x", "a", "y"}));
    QCOMPARE(fixture.offered, 3);
}

void TestPendingRows::tableGoneWhileRowsWait()
{
    Fixture fixture(100);
    fixture.pending->append(batchOf("0:a 1:b 2:c"));
    QCOMPARE(fixture.offered, 1);
    fixture.table.reset();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(fixture.offered, 1);
    // Nor does a later batch reach for it.
    fixture.pending->append(batchOf("3:d"));
    QCoreApplication::processEvents();
    QCOMPARE(fixture.offered, 1);
}

QTEST_MAIN(TestPendingRows)
#include "tst_pendingrows.moc"
