// The groups of the results table in the order of the space each frees and
// back in the search's order: what moves with the rows (colours, locks,
// hidden and held rows), the files a move to the bin can take back after
// the order changed, rows a search puts in, and the export's order.
#include "fileentry.h"
#include "filesystemfixtures.h"
#include "modalanswerer.h"
#include "resultorderactions.h"
#include "resultsexport.h"
#include "resultsharness.h"
#include "resulttrashcontroller.h"
#include "testsandbox.h"
#include "trashedfile.h"

#include <QAction>
#include <QFileInfo>
#include <QtTest>

#include <memory>

namespace {

struct RowState
{
    QString colour;
    bool locked = false;
    bool hidden = false;
    bool held = false;

    friend bool operator==(const RowState &a, const RowState &b)
    {
        return a.colour == b.colour && a.locked == b.locked && a.hidden == b.hidden
            && a.held == b.held;
    }
};

// Rows from a layout of tokens: a kind and a size in bytes. "H" opens a
// group and "M" is a copy in it; "h" and "m" are the same rows hidden (as
// after a move to the bin), "K" a copy whose file has a second name. Rows
// before the first head belong to no head (put in after "清空"). The path
// of a row is its group's letter (a, b, … by head; "_" before the first)
// and its place in the group: "/a/0".
void fill(ResultsHarness &harness, const QString &layout)
{
    QChar group = QLatin1Char('_');
    int inGroup = 0;
    QList<int> hidden;
    for (const QString &token : layout.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QChar kind = token.at(0);
        const bool head = kind == QLatin1Char('H') || kind == QLatin1Char('h');
        if (head) {
            group = group == QLatin1Char('_') ? QLatin1Char('a') : QChar(group.unicode() + 1);
            inGroup = 0;
        }
        DupEntry entry = makeEntry(QStringLiteral("/%1/%2").arg(group).arg(inGroup++), head);
        entry.size = token.mid(1).toLongLong();
        if (kind == QLatin1Char('K'))
            entry.links = 2;
        const int row = harness.addRow(harness.model().rowCount(), entry);
        if (kind.isLower())
            hidden << row;
    }
    harness.model().setRowsHidden(hidden, true);
}

QStringList pathsOf(const ResultsModel &model)
{
    QStringList paths;
    for (int row = 0; row < model.rowCount(); ++row)
        paths << model.entry(row).path;
    return paths;
}

// Each group's letter once, in the order shown.
QString groupOrder(const ResultsModel &model)
{
    QStringList groups;
    for (const ResultGroupRows &group : model.groups())
        groups << model.entry(group.first).path.mid(1, 1);
    return groups.join(QLatin1Char(' '));
}

QHash<QString, RowState> statesOf(const ResultsHarness &harness)
{
    QHash<QString, RowState> states;
    const ResultsModel &model = harness.model();
    for (int row = 0; row < model.rowCount(); ++row) {
        states.insert(
            model.entry(row).path,
            {model.colour(row), model.isLocked(row), model.isHidden(row), model.isHeld(row)});
    }
    return states;
}

} // namespace

class TestResultsOrder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void bySpace_data();
    void bySpace();
    void rowsPutInGoWhereTheSearchCounts();
    void undoAfterTheOrderChanged_data();
    void undoAfterTheOrderChanged();
    void exportFollowsTheOrderShown();
    void actionsOffWhileBusy();

private:
    std::unique_ptr<TestSandbox> sandbox;
};

void TestResultsOrder::initTestCase()
{
    sandbox = std::make_unique<TestSandbox>();
}

void TestResultsOrder::bySpace_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("order");
    QTest::newRow("largest first") << "H10 M10  H30 M30 M30  H40 M40"
                                   << "b c a";
    // a and b free 10 bytes each: they stay in the search's order.
    QTest::newRow("ties keep the search order") << "H10 M10  H5 M5 M5  H20 M20"
                                                << "c a b";
    QTest::newRow("ties, all equal") << "H1 M1  H1 M1  H1 M1"
                                     << "a b c";
    // Hidden rows free nothing: a frees 100, c, down to one row, nothing.
    QTest::newRow("hidden rows") << "H100 m100 M100  H60 M60 M60  h500 M500  H1 m1 m1"
                                 << "b a c d";
    // A copy with a second name frees nothing when it goes.
    QTest::newRow("second names") << "H100 K100 K100  H60 M60 M60"
                                  << "b a";
    // Rows with no head ahead of them would join another group anywhere
    // but first.
    QTest::newRow("rows before the first head") << "M5 M5  H50 M50  H70 M70"
                                                << "_ b a";
    QTest::newRow("one group") << "H3 M3 M3"
                               << "a";
}

// The groups move whole, their rows in their order, with everything the
// rows hold; the search's order comes back as it was, with what changed
// while sorted.
void TestResultsOrder::bySpace()
{
    QFETCH(QString, layout);
    QFETCH(QString, order);
    ResultsHarness harness;
    ResultsModel &model = harness.model();
    fill(harness, layout);
    harness.table.resize(800, 600);
    harness.table.show();
    // Locks of both kinds and a held row, spread over the groups.
    for (int row = 1; row < model.rowCount(); row += 3)
        model.setLocked(row, !model.isLocked(row));
    model.setRowsHeld({model.rowCount() - 1}, true);
    const QStringList searchPaths = pathsOf(model);
    const QHash<QString, RowState> before = statesOf(harness);
    QList<ResultGroupRows> searchGroups = model.groups();

    model.setOrder(ResultOrder::FreeableSpace);
    QCOMPARE(groupOrder(model), order);
    QStringList expected;
    for (const QString &letter : order.split(QLatin1Char(' '))) {
        for (const QString &path : searchPaths) {
            if (path.mid(1, 1) == letter)
                expected << path;
        }
    }
    QCOMPARE(pathsOf(model), expected);
    QCOMPARE(model.groups().size(), searchGroups.size());
    QCOMPARE(statesOf(harness), before);
    for (int row = 0; row < model.rowCount(); ++row)
        QCOMPARE(harness.table.isRowHidden(row), model.isHidden(row));

    // Changed while sorted, kept when the search's order is back.
    const int changed = model.rowCount() / 2;
    model.setLocked(changed, !model.isLocked(changed));
    const QHash<QString, RowState> sorted = statesOf(harness);
    model.setOrder(ResultOrder::FreeableSpace);
    QCOMPARE(pathsOf(model), expected);
    model.setOrder(ResultOrder::Search);
    QCOMPARE(pathsOf(model), searchPaths);
    QCOMPARE(statesOf(harness), sorted);
    for (int row = 0; row < model.rowCount(); ++row)
        QCOMPARE(harness.table.isRowHidden(row), model.isHidden(row));
}

// The search puts each row in at its place in its own order: a row put in
// while sorted goes there, among the rows it was counted with.
void TestResultsOrder::rowsPutInGoWhereTheSearchCounts()
{
    ResultsHarness harness;
    ResultsModel &model = harness.model();
    fill(harness, "H1 M1  H9 M9");
    model.setOrder(ResultOrder::FreeableSpace);
    QCOMPARE(groupOrder(model), QString("b a"));
    DupEntry late = makeEntry("/a/2", false);
    late.size = 1;
    harness.addRow(2, late);
    QCOMPARE(model.order(), ResultOrder::Search);
    QCOMPARE(pathsOf(model), QStringList({"/a/0", "/a/1", "/a/2", "/b/0", "/b/1"}));
    // Emptied for a new search, the table is in the search's order.
    model.setOrder(ResultOrder::FreeableSpace);
    model.removeAll();
    QCOMPARE(model.order(), ResultOrder::Search);
}

void TestResultsOrder::undoAfterTheOrderChanged_data()
{
    QTest::addColumn<bool>("bulk");
    QTest::addColumn<bool>("backToSearch"); // the search's order again before the undo
    QTest::newRow("trash button") << false << false;
    QTest::newRow("trash button, search order again") << false << true;
    QTest::newRow("bulk move") << true << false;
}

// A move's step to take back names its rows: after the order changed it
// brings back each file and shows its own row, wherever that row is now.
void TestResultsOrder::undoAfterTheOrderChanged()
{
    QFETCH(bool, bulk);
    QFETCH(bool, backToSearch);
    if (runsUnderWine())
        QSKIP(noBinUnderWine());
    const QString folder =
        sandbox->makeFolder(QStringLiteral("undo-%1-%2").arg(bulk).arg(backToSearch));
    ResultsView table;
    ResultsModel &model = *table.resultsModel();
    ResultTrashController controller(&model, nullptr);
    // Group a frees least, c most: the order by space turns them round.
    const QList<int> sizes = {10, 20, 30};
    QStringList files;
    for (int group = 0; group < sizes.size(); ++group) {
        for (int copy = 0; copy < 2; ++copy) {
            const QString path = folder + QStringLiteral("/%1-%2.bin").arg(group).arg(copy);
            QVERIFY(writeFile(path, QByteArray(sizes.at(group), char('a' + group))));
            files << path;
            model.insertEntries(model.rowCount(), {entryOfFile(path, copy == 0)});
        }
    }
    // c keeps both its copies: it frees most.
    model.setLocked(5, true);
    table.show();
    ModalAnswerer answerer;
    answerer.setHandler([](QWidget *modal) {
        if (!ModalAnswerer::pressButton(modal, QStringLiteral("是")))
            ModalAnswerer::dismiss(modal);
    });
    if (bulk) {
        controller.trashUnlocked();
    } else {
        controller.trashRow(1);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!controller.isBusy(), 30000);
    const QStringList moved =
        bulk ? QStringList{files.at(1), files.at(3)} : QStringList{files.at(1)};
    for (const QString &path : moved)
        QVERIFY2(!QFileInfo::exists(path), qPrintable(path));

    model.setOrder(ResultOrder::FreeableSpace);
    QCOMPARE(pathsOf(model).first(), files.at(4));
    if (backToSearch)
        model.setOrder(ResultOrder::Search);
    const QStringList shownOrder = pathsOf(model);
    QVERIFY(controller.canUndo());
    controller.undoLastTrash();
    QTRY_VERIFY_WITH_TIMEOUT(!controller.isBusy(), 30000);

    QCOMPARE(pathsOf(model), shownOrder);
    for (int row = 0; row < model.rowCount(); ++row) {
        const QString path = model.entry(row).path;
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        QVERIFY2(!model.isHidden(row) && !table.isRowHidden(row), qPrintable(path));
    }
    for (const TrashedFile &file : trashedFiles(sandbox->dataHome() + "/Trash"))
        QVERIFY2(!moved.contains(file.originalPath), qPrintable(file.originalPath));
}

void TestResultsOrder::exportFollowsTheOrderShown()
{
    ResultsHarness harness;
    ResultsModel &model = harness.model();
    fill(harness, "H1 M1  H7 m7 M7  H4 M4");
    model.setOrder(ResultOrder::FreeableSpace);
    QStringList exported;
    for (const ExportRow &row : shownRowsForExport(model))
        exported << QStringLiteral("%1 %2").arg(row.group).arg(row.entry.path);
    QCOMPARE(exported, QStringList({"1 /b/0", "1 /b/2", "2 /c/0", "2 /c/1", "3 /a/0", "3 /a/1"}));
    model.setOrder(ResultOrder::Search);
    exported.clear();
    for (const ExportRow &row : shownRowsForExport(model))
        exported << QStringLiteral("%1 %2").arg(row.group).arg(row.entry.path);
    QCOMPARE(exported, QStringList({"1 /a/0", "1 /a/1", "2 /b/0", "2 /b/2", "3 /c/0", "3 /c/1"}));
}

// While a search puts rows in by their place in its order, or files go to
// the bin, the order stays as it is; the item in force is checked.
void TestResultsOrder::actionsOffWhileBusy()
{
    ResultsHarness harness;
    ResultsModel &model = harness.model();
    fill(harness, "H1 M1  H9 M9");
    ResultOrderActions actions(&model, nullptr);
    QVERIFY(actions.bySearchAction()->isChecked());
    for (const bool search : {true, false}) {
        search ? actions.setSearchActive(true) : actions.setTrashBusy(true);
        QVERIFY(!actions.bySpaceAction()->isEnabled());
        QVERIFY(!actions.bySearchAction()->isEnabled());
        actions.bySpaceAction()->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(model.order(), ResultOrder::Search);
        QVERIFY(actions.bySearchAction()->isChecked());
        search ? actions.setSearchActive(false) : actions.setTrashBusy(false);
    }
    actions.bySpaceAction()->trigger();
    QTRY_COMPARE(model.order(), ResultOrder::FreeableSpace);
    QVERIFY(actions.bySpaceAction()->isChecked());
    model.removeAll();
    QVERIFY(actions.bySearchAction()->isChecked());
}

QTEST_MAIN(TestResultsOrder)
#include "tst_resultsorder.moc"
