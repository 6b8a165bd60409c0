// The rows under the results table: a batch puts its rows in where one row
// at a time would have, in as few inserts as their places allow; every row
// answers its entry, lock and bin state by role; a change of many rows is
// one change; the view shows what the model hides.
#include "resultsharness.h"
#include "resultsmodel.h"
#include "resultsview.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QtTest>

namespace {

// "row:name row:name ..." as rows a search hands over, each at its place.
QList<QPair<int, QString>> placesOf(const QString &text)
{
    QList<QPair<int, QString>> places;
    for (const QString &element : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        places.append({element.section(QLatin1Char(':'), 0, 0).toInt(),
                       element.section(QLatin1Char(':'), 1)});
    return places;
}

QStringList pathsOf(const ResultsModel &model)
{
    QStringList paths;
    for (int row = 0; row < model.rowCount(); ++row)
        paths << model.entry(row).path;
    return paths;
}

QString hiddenRows(const ResultsModel &model, const ResultsView &view)
{
    QString text;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.isHidden(row) != view.isRowHidden(row))
            return QStringLiteral("view out of step on row %1").arg(row);
        text += model.isHidden(row) ? 'x' : '.';
    }
    return text;
}

// A group of files of one size, its head first.
QList<DupEntry> groupOf(const QString &name, int files, qint64 size)
{
    QList<DupEntry> entries;
    for (int member = 0; member < files; ++member) {
        DupEntry entry = makeEntry(QStringLiteral("/d/%1/%2").arg(name).arg(member), member == 0);
        entry.size = size;
        entries << entry;
    }
    return entries;
}

// The first letter of each group head's folder, in row order.
QString headsOf(const ResultsModel &model)
{
    QString heads;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.entry(row).isFirst)
            heads += model.entry(row).path.at(3);
    }
    return heads;
}

} // namespace

class TestResultsModel : public QObject
{
    Q_OBJECT

private slots:
    void batchPutsRowsWhereSingleRowsGo_data();
    void batchPutsRowsWhereSingleRowsGo();
    void rolesOfARow();
    void manyLocksAreOneChange();
    void hiddenRowsAndTheBin();
    void coloursGoOnUntilCleared();
    void rowNumbersCountShownRows_data();
    void rowNumbersCountShownRows();
    void everyChangeKeepsTheModelWhole();
};

void TestResultsModel::batchPutsRowsWhereSingleRowsGo_data()
{
    QTest::addColumn<QString>("places");
    QTest::addColumn<int>("inserts");
    QTest::newRow("appended") << "0:a 1:b 2:c 3:d" << 1;
    QTest::newRow("a run in the middle") << "0:a 1:b 1:c 2:d 3:e" << 2;
    QTest::newRow("each above the last") << "0:a 0:b 0:c" << 3;
    QTest::newRow("past the end after a clear") << "5:a 6:b 9:c" << 2;
    QTest::newRow("into the run held back") << "0:a 1:b 2:c 1:d 2:e" << 2;
    QString many;
    for (int row = 0; row < 2500; ++row)
        many += QStringLiteral("%1:r%1 ").arg(row);
    // Held back a thousand at a time, so that a batch timed row by row sees
    // what its rows cost.
    QTest::newRow("a long run") << many << 3;
}

// A row at each place, one at a time, is what the window always did; a
// batch must end with the same rows in the same order.
void TestResultsModel::batchPutsRowsWhereSingleRowsGo()
{
    QFETCH(QString, places);
    QFETCH(int, inserts);
    ResultsModel single;
    ResultsModel batched;
    QSignalSpy inserted(&batched, &QAbstractItemModel::rowsInserted);
    batched.beginBatch();
    for (const auto &place : placesOf(places)) {
        const DupEntry entry = makeEntry(place.second, true);
        single.addEntry(place.first, entry);
        batched.addEntry(place.first, entry);
        QCOMPARE(batched.entryCount(), single.rowCount());
    }
    batched.endBatch();
    QCOMPARE(pathsOf(batched), pathsOf(single));
    QCOMPARE(inserted.size(), inserts);
    for (int row = 0; row < single.rowCount(); ++row)
        QCOMPARE(batched.colour(row), single.colour(row));
}

void TestResultsModel::rolesOfARow()
{
    ResultsModel model;
    DupEntry head = makeEntry("/d/a.txt", true, 100);
    head.size = 3;
    model.insertEntries(0, {head, makeEntry("/d/b.txt", false, 200)});
    for (int column = 0; column < model.columnCount(); ++column) {
        const QModelIndex cell = model.index(1, column);
        QCOMPARE(cell.data(ResultsModel::EntryRole).value<DupEntry>().path, QString("/d/b.txt"));
        QCOMPARE(model.index(0, column).data(ResultsModel::EntryRole).value<DupEntry>().size, 3);
        QCOMPARE(model.index(0, column).data(ResultsModel::LockedRole).toBool(), true);
        QCOMPARE(cell.data(ResultsModel::LockedRole).toBool(), false);
        QCOMPARE(cell.data(ResultsModel::TrashEnabledRole).toBool(), true);
        QCOMPARE(cell.data(ResultsModel::InBinRole).toBool(), false);
    }
    const QModelIndex lock = model.index(1, ResultsModel::LockColumn);
    QVERIFY(model.flags(lock) & Qt::ItemIsUserCheckable);
    QVERIFY(model.setData(lock, Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(lock.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(lock.data(Qt::AccessibleTextRole).toString(), QString("已锁定"));
    const QModelIndex trash = model.index(1, ResultsModel::TrashColumn);
    QVERIFY(!trash.data(ResultsModel::TrashEnabledRole).toBool());
    QCOMPARE(trash.data(Qt::ToolTipRole).toString(), QString("已锁定：取消锁定后才能移入回收站"));
    QVERIFY(model.setData(trash, false, ResultsModel::LockedRole));
    QVERIFY(trash.data(Qt::ToolTipRole).isNull());
    QCOMPARE(trash.data(Qt::AccessibleDescriptionRole).toString(), QString("可用"));
    // Only the lock can be set.
    QVERIFY(!model.setData(model.index(1, ResultsModel::PathColumn), "/x", Qt::EditRole));
    QVERIFY(
        !model.setData(model.index(1, ResultsModel::PathColumn), true, ResultsModel::InBinRole));
    QVERIFY(
        !model.setData(model.index(2, ResultsModel::LockColumn), Qt::Checked, Qt::CheckStateRole));
}

void TestResultsModel::manyLocksAreOneChange()
{
    ResultsModel model;
    QList<DupEntry> entries;
    for (int row = 0; row < 1000; ++row)
        entries << makeEntry(QString("/d/%1").arg(row), row % 2 == 0);
    model.insertEntries(0, entries);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QList<QPair<int, bool>> locks;
    for (int row = 0; row < 1000; ++row)
        locks.append({row, row % 2 == 1});
    model.setLocks(locks);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 0);
    QCOMPARE(changed.first().at(1).toModelIndex().row(), 999);
    QVERIFY(changed.first().at(2).value<QList<int>>().contains(Qt::CheckStateRole));
    QVERIFY(model.isLocked(1) && !model.isLocked(0));
    // What is already so is no change at all.
    model.setLocks(locks);
    QCOMPARE(changed.size(), 1);
}

void TestResultsModel::hiddenRowsAndTheBin()
{
    ResultsView view;
    ResultsModel &model = *view.resultsModel();
    model.insertEntries(0,
                        {makeEntry("/d/a", true), makeEntry("/d/b", false),
                         makeEntry("/d/c", false), makeEntry("/d/d", false)});
    QSignalSpy shown(&model, &ResultsModel::shownRowsChanged);
    model.setInBin(1, true);
    model.setRowsHidden({1, 3}, true);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(hiddenRows(model, view), QString(".x.x"));
    QVERIFY(model.isInBin(1) && !model.isInBin(3));
    QCOMPARE(model.index(1, 0).data(ResultsModel::HiddenRole).toBool(), true);
    model.setRowsHidden({1, 3}, true);
    QCOMPARE(shown.size(), 1);

    // Rows put in above keep the hidden ones hidden, in the view too.
    model.insertEntries(0, {makeEntry("/d/top", true)});
    QCOMPARE(hiddenRows(model, view), QString("..x.x"));
    QVERIFY(model.isInBin(2));
    const ResultGroupShare share = model.shownShareOfGroup(2);
    QCOMPARE(share.files, 2);

    model.setRowHidden(2, false);
    QCOMPARE(hiddenRows(model, view), QString("....x"));
    QCOMPARE(shown.size(), 2);
    model.removeAll();
    model.insertEntries(0, {makeEntry("/d/again", true)});
    QCOMPARE(hiddenRows(model, view), QString("."));
    QVERIFY(!model.isInBin(0));
}

void TestResultsModel::coloursGoOnUntilCleared()
{
    ResultsModel model;
    model.insertEntries(0, {makeEntry("/d/a", true), makeEntry("/d/b", false)});
    QCOMPARE(model.colour(1), ResultsModel::groupColour(1));
    // A new search empties the rows; its groups go on with the next colour.
    model.removeAll();
    QCOMPARE(model.rowCount(), 0);
    model.insertEntries(0, {makeEntry("/d/c", true)});
    QCOMPARE(model.colour(0), ResultsModel::groupColour(2));
    QCOMPARE(model.groupCount(), 2);
    model.clear();
    model.insertEntries(0, {makeEntry("/d/d", true)});
    QCOMPARE(model.colour(0), ResultsModel::groupColour(1));
}

// Steps on six rows: "h3" hides row 3, "s3" shows it again, "i0" puts a
// row in at 0. The numbers are the header's, of the rows shown, in order.
void TestResultsModel::rowNumbersCountShownRows_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("hidden");
    const QStringList six = {"1", "2", "3", "4", "5", "6"};
    QTest::newRow("none hidden") << "" << six << "......";
    QTest::newRow("one hidden") << "h1" << six.mid(0, 5) << ".x....";
    QTest::newRow("first and last hidden") << "h0 h5" << six.mid(0, 4) << "x....x";
    QTest::newRow("hidden, then shown again") << "h2 h3 s2" << six.mid(0, 5) << "...x..";
    QTest::newRow("row put in above a hidden one") << "h4 i0" << six << ".....x.";
    QTest::newRow("all hidden") << "h0 h1 h2 h3 h4 h5" << QStringList() << "xxxxxx";
}

void TestResultsModel::rowNumbersCountShownRows()
{
    QFETCH(QString, steps);
    ResultsView view;
    ResultsModel &model = *view.resultsModel();
    for (int row = 0; row < 6; ++row)
        model.insertEntries(row, {makeEntry(QStringLiteral("/d/%1").arg(row), row == 0)});
    // Read once before the changes, as a header drawn then would.
    QCOMPARE(model.headerData(5, Qt::Vertical).toString(), QStringLiteral("6"));
    QSignalSpy headerChanges(&model, &QAbstractItemModel::headerDataChanged);
    for (const QString &step : steps.split(' ', Qt::SkipEmptyParts)) {
        const int row = step.mid(1).toInt();
        if (step.at(0) == 'i')
            model.insertEntries(row, {makeEntry(QStringLiteral("/d/new"), false)});
        else
            model.setRowHidden(row, step.at(0) == 'h');
    }
    QTEST(hiddenRows(model, view), "hidden");
    QStringList numbers;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (!view.isRowHidden(row))
            numbers << model.headerData(row, Qt::Vertical).toString();
    }
    QTEST(numbers, "numbers");
    // A hidden or shown row tells the header that the numbers after it changed.
    if (steps.contains('h') && !steps.contains('i')) {
        QVERIFY(!headerChanges.isEmpty());
        QCOMPARE(headerChanges.last().at(0).value<Qt::Orientation>(), Qt::Vertical);
        QCOMPARE(headerChanges.last().at(2).toInt(), model.rowCount() - 1);
    }
}

// Qt's model tester checks every signal the model sends and the model
// after it (counts, indexes, parents, data by role, persistent indexes over
// a new order), and ends the test at the first fault.
void TestResultsModel::everyChangeKeepsTheModelWhole()
{
    ResultsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    // Groups as a search hands them over: one at a time, then a batch, then
    // a group put in above the others.
    model.insertEntries(0, groupOf("a", 2, 10));
    model.beginBatch();
    for (const DupEntry &entry : groupOf("b", 3, 100) + groupOf("c", 2, 50))
        model.addEntry(model.entryCount(), entry);
    model.endBatch();
    model.insertEntries(0, groupOf("d", 2, 1));
    QCOMPARE(headsOf(model), QString("dabc"));

    // Locks, by the model's call and by the view's check box.
    model.setLocks({{1, true}, {3, true}, {4, true}});
    QVERIFY(
        model.setData(model.index(2, ResultsModel::LockColumn), Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(!model.isLocked(2));

    // Files to the bin and back: hidden, then shown again.
    const QPersistentModelIndex binned = model.index(5, ResultsModel::PathColumn);
    const QPersistentModelIndex aCopy = model.index(3, ResultsModel::LockColumn);
    model.setInBin(5, true, 100);
    model.setRowsHidden({3, 5}, true);
    QCOMPARE(model.isHidden(5), true);

    // By the space the shown rows free: b (one copy of 100 beside its head),
    // c (50), d (1), a (nothing: its head alone is shown); the row in the
    // bin goes with its group.
    model.setOrder(ResultOrder::FreeableSpace);
    QCOMPARE(headsOf(model), QString("bcda"));
    QVERIFY(binned.isValid());
    QCOMPARE(model.entry(binned.row()).path, QString("/d/b/1"));
    QVERIFY(model.isInBin(binned.row()));
    QCOMPARE(model.entry(aCopy.row()).path, QString("/d/a/1"));
    model.setRowsHidden({binned.row(), aCopy.row()}, false);
    model.setInBin(binned.row(), false);
    // Rows put in while another order shows go back to the search's first.
    model.insertEntries(model.rowCount(), groupOf("e", 2, 7));
    QCOMPARE(model.order(), ResultOrder::Search);
    QCOMPARE(headsOf(model), QString("dabce"));
    model.setOrder(ResultOrder::FreeableSpace);
    model.setOrder(ResultOrder::Search);
    QCOMPARE(headsOf(model), QString("dabce"));
    QCOMPARE(model.entry(binned.row()).path, QString("/d/b/1"));

    // A new search: every row goes, the colours go on.
    model.setOrder(ResultOrder::FreeableSpace);
    model.removeAll();
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!binned.isValid());
    model.insertEntries(0, groupOf("f", 3, 5));

    // "清空" during a search: rows still to come point past the end and may
    // have no head of their own.
    model.clear();
    model.beginBatch();
    model.addEntry(4, makeEntry("/d/g/1", false));
    model.addEntry(5, makeEntry("/d/g/2", false));
    model.endBatch();
    model.insertEntries(model.rowCount(), groupOf("h", 2, 30));
    model.setRowsHidden({0, 1, 2, 3}, true);
    model.setOrder(ResultOrder::FreeableSpace);
    QCOMPARE(model.entry(0).path, QString("/d/g/1"));
    model.setRowsHidden({0, 1, 2, 3}, false);
    model.setOrder(ResultOrder::Search);
    model.clear();
    QCOMPARE(model.rowCount(), 0);
}

QTEST_MAIN(TestResultsModel)
#include "tst_resultsmodel.moc"
