// What the results table counts from its rows: the summary's figures and the
// file name cell's share of its group, as rows go to the bin and come back.
#include "resultsharness.h"
#include "resultstally.h"

#include <QAccessible>
#include <QTextDocument>
#include <QtTest>

namespace {

// A qint64, so products such as 300 * MiB are computed in 64 bits.
const qint64 MiB = 1024 * 1024;

// Lays a chosen size over whatever makeEntry() sets, since the byte figures and the share text
// below are sums of these sizes.
DupEntry sizedEntry(const QString &path, bool isFirst, qint64 size)
{
    DupEntry entry = makeEntry(path, isFirst);
    entry.size = size;
    return entry;
}

// Passes the tip through a text document, which drops tags and decodes entities, so that a tip is
// compared by what a reader sees and not by its markup.
QString plainText(const QString &tip)
{
    QTextDocument shown;
    shown.setHtml(tip);
    return shown.toPlainText();
}

} // namespace

Q_DECLARE_METATYPE(ResultsTally)

class TestResultsTally : public QObject
{
    Q_OBJECT

private slots:
    void tally_data();
    void tally();
    void nameCellGivesTheShare();
    void shareFollowsTheShownRows();
};

// Rows: two groups of three 100-byte files and one of two 7-byte files.
// Hidden rows are written "h" (gone) or "b" (in the bin), in row order.
void TestResultsTally::tally_data()
{
    // One character for each of the eight rows that tally() adds; a dot leaves the row shown.
    QTest::addColumn<QString>("hidden");
    QTest::addColumn<qint64>("groups");
    QTest::addColumn<qint64>("files");
    QTest::addColumn<qint64>("duplicateBytes");
    QTest::addColumn<qint64>("binnedFiles");
    QTest::addColumn<qint64>("binnedBytes");
    QTest::addColumn<qint64>("groupsGone");
    // Of each group all but one file count as duplicate bytes: 2 x 100 + 2 x 100 + 7 = 407. The ll
    // suffix matters, as a value's type must be that of its column, here qint64.
    QTest::newRow("all shown") << "........" << 3ll << 8ll << 407ll << 0ll << 0ll << 0ll;
    // A file shown alone is no duplicate: neither it nor its group counts.
    QTest::newRow("copies in the bin") << ".bb....." << 2ll << 5ll << 207ll << 2ll << 200ll << 1ll;
    // The first group still shows two files, so it stays a group and gives 100 instead of 200: 100
    // + 200 + 7 = 307.
    QTest::newRow("one copy in the bin")
        << ".b......" << 3ll << 7ll << 307ll << 1ll << 100ll << 0ll;
    // The first copy still shown is the one that stays.
    QTest::newRow("head in the bin") << "b......." << 3ll << 7ll << 307ll << 1ll << 100ll << 0ll;
    // Same shown rows as with one copy in the bin, so the first three figures agree; only the
    // binned ones stay at zero.
    QTest::newRow("gone, not in the bin") << ".h......" << 3ll << 7ll << 307ll << 0ll << 0ll << 0ll;
    QTest::newRow("one of a pair gone, not in the bin")
        << ".......h" << 2ll << 6ll << 400ll << 0ll << 0ll << 1ll;
    // Both 7-byte files are binned, so 14 bytes count there although only 7 of them were duplicate
    // bytes before.
    QTest::newRow("whole group in the bin")
        << "......bb" << 2ll << 6ll << 400ll << 2ll << 14ll << 1ll;
    // Four 100-byte files and one of 7 bytes are binned, 407 in all. The three files left are each
    // alone in their group, so no group or file counts any more.
    QTest::newRow("one file left in each group")
        << ".bb.bb.b" << 0ll << 0ll << 0ll << 5ll << 407ll << 3ll;
    QTest::newRow("everything in the bin")
        << "bbbbbbbb" << 0ll << 0ll << 0ll << 8ll << 614ll << 3ll;
}

// Builds the eight rows, hides those the data row names and compares each figure of one
// tallyResultRows() call with its column.
void TestResultsTally::tally()
{
    QFETCH(QString, hidden);
    ResultsHarness harness;
    const QList<qint64> sizes = {100, 100, 100, 100, 100, 100, 7, 7};
    // Rows 0, 3 and 6 head their groups; the rows after a head belong to it up to the next head.
    for (int row = 0; row < sizes.size(); ++row)
        harness.addRow(
            row,
            sizedEntry(QString("/d/%1").arg(row), row == 0 || row == 3 || row == 6, sizes.at(row)));
    for (int row = 0; row < hidden.size(); ++row) {
        if (hidden.at(row) == QLatin1Char('.'))
            continue;
        // Both kinds of row end up hidden; the bin flag alone tells a binned row from one that is
        // merely gone.
        harness.model().setInBin(row, hidden.at(row) == QLatin1Char('b'));
        harness.model().setRowHidden(row, true);
    }
    const ResultsTally tally = tallyResultRows(harness.model());
    QTEST(tally.groups, "groups");
    QTEST(tally.files, "files");
    QTEST(tally.duplicateBytes, "duplicateBytes");
    QTEST(tally.binnedFiles, "binnedFiles");
    QTEST(tally.binnedBytes, "binnedBytes");
    QTEST(tally.groupsGone, "groupsGone");
}

void TestResultsTally::nameCellGivesTheShare()
{
    ResultsHarness harness;
    // A group of its own before the tested one: its 5 bytes and its file must not enter the share
    // of the next group.
    harness.addRow(0, sizedEntry("/d/other", true, 5));
    for (int row = 1; row <= 3; ++row)
        harness.addRow(row, sizedEntry(QString("/v/%1.mp4").arg(row), row == 1, 300 * MiB));
    // A size of -1 stands for an unknown one: the text says so, and the group's sum is 0 B rather
    // than a negative figure.
    harness.addRow(4, sizedEntry("/d/unknown", true, -1));
    const QString share = QStringLiteral("大小：300.0 MB，本组 3 个文件，共 900.0 MB");
    // Row 2 is a plain member, so the share has to be gathered from the head above it and the row
    // below it as well.
    const QModelIndex name = harness.table.model()->index(2, NameCol);
    QCOMPARE(name.data(Qt::AccessibleDescriptionRole).toString(), share);
    QCOMPARE(plainText(name.data(Qt::ToolTipRole).toString()), "2.mp4\n" + share);
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(&harness.table);
    QVERIFY(view && view->tableInterface());
    QCOMPARE(view->tableInterface()->cellAt(2, NameCol)->text(QAccessible::Description), share);
    QCOMPARE(view->tableInterface()->cellAt(2, NameCol)->text(QAccessible::Name), QString("2.mp4"));
    QCOMPARE(
        harness.table.model()->index(4, NameCol).data(Qt::AccessibleDescriptionRole).toString(),
        QStringLiteral("大小：未知，本组 1 个文件，共 0 B"));
}

void TestResultsTally::shareFollowsTheShownRows()
{
    ResultsHarness harness;
    for (int row = 0; row < 3; ++row)
        harness.addRow(row, sizedEntry(QString("/d/%1").arg(row), row == 0, 1024));
    // The same index serves both readings: hiding a row removes nothing from the model, and the
    // text has to follow the change from 2 x 1.0 KB to 3 x 1.0 KB.
    const QModelIndex name = harness.table.model()->index(0, NameCol);
    harness.model().setRowHidden(2, true);
    QCOMPARE(name.data(Qt::AccessibleDescriptionRole).toString(),
             QStringLiteral("大小：1.0 KB，本组 2 个文件，共 2.0 KB"));
    harness.model().setRowHidden(2, false);
    QCOMPARE(name.data(Qt::AccessibleDescriptionRole).toString(),
             QStringLiteral("大小：1.0 KB，本组 3 个文件，共 3.0 KB"));
}

QTEST_MAIN(TestResultsTally)
#include "tst_resultstally.moc"
