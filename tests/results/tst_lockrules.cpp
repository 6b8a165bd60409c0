// "按规则锁定" and the folder locks: which copies each rule keeps, the shown
// rows they touch, and the one change of the table that sets them.
#include "lockrules.h"
#include "resultsharness.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// "path@mtime" entries.
QList<DupEntry> entriesOf(const QStringList &specs)
{
    QList<DupEntry> entries;
    // "/m/song.mp3@100" gives the path "/m/song.mp3" and the time 100. The first entry gets true
    // as its second argument, which makes it the group's head. The split is at the first "@", so a
    // path here must not contain one.
    for (const QString &spec : specs)
        entries << makeEntry(spec.section('@', 0, 0), entries.isEmpty(),
                             spec.section('@', 1).toLongLong());
    return entries;
}

// One character per entry, so a failed comparison shows which copy differs: false, true, false
// gives ".L.".
QString lockText(const QList<bool> &locks)
{
    QString text;
    for (const bool locked : locks)
        text += locked ? 'L' : '.';
    return text;
}

// The locks of the whole table, hidden rows included, in the form lockText uses. If a row's trash
// button is enabled while the row is locked, or disabled while it is not, a message comes back
// instead; it matches no expected text and so fails the caller's comparison with the row named.
QString tableLocks(const ResultsView &table)
{
    QString text;
    for (int row = 0; row < table.rowCount(); ++row) {
        const bool locked = table.resultsModel()->isLocked(row);
        // The trash button follows the lock, as after a click on the box.
        if (table.model()->index(row, TrashCol).data(ResultsModel::TrashEnabledRole).toBool()
            == locked)
            return QStringLiteral("trash button out of step on row %1").arg(row);
        text += locked ? 'L' : '.';
    }
    return text;
}

} // namespace

Q_DECLARE_METATYPE(LockRule)

class TestLockRules : public QObject
{
    Q_OBJECT

private slots:
    void oneGroup_data();
    void oneGroup();
    void folders_data();
    void folders();
    void onlyShownRowsCount();
    void folderLocks();
    void thousandRowsInOneChange();
};

void TestLockRules::oneGroup_data()
{
    QTest::addColumn<QStringList>("group");
    QTest::addColumn<int>("rule");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("locks");
    // Times 200, 300 and 100 make the second the newest and the third the oldest. The paths are
    // 12, 17 and 11 characters long, so the third is also the shortest.
    const QStringList three = {"/dl/song.mp3@200", "/music/a/song.mp3@300", "/m/song.mp3@100"};
    QTest::newRow("newest") << three << int(LockRule::Newest) << ""
                            << ".L.";
    QTest::newRow("oldest") << three << int(LockRule::Oldest) << ""
                            << "..L";
    QTest::newRow("shortest path") << three << int(LockRule::ShortestPath) << ""
                                   << "..L";
    // Two entries share each extreme: time 9 and length 4 for the middle ones, time 5 for the
    // outer ones. Exactly one copy must be kept, the earlier in the group.
    const QStringList tied = {"/aa/x@5", "/b/x@9", "/c/x@9", "/dd/x@5"};
    QTest::newRow("newest, tie keeps the first") << tied << int(LockRule::Newest) << ""
                                                 << ".L..";
    QTest::newRow("oldest, tie keeps the first") << tied << int(LockRule::Oldest) << ""
                                                 << "L...";
    QTest::newRow("shortest, tie keeps the first") << tied << int(LockRule::ShortestPath) << ""
                                                   << ".L..";
    // Characters as one reads them: an emoji is one, though two in UTF-16.
    QTest::newRow("shortest, emoji count once")
        << QStringList{"/d/abcdefgh.txt@1", "/d/😀😀😀😀😀😀.txt@1"} << int(LockRule::ShortestPath) << ""
        << ".L";
    // Each flag is one character to the reader but two code points and four UTF-16 units. Read
    // that way the second path has 10 characters against 11 and wins; counted in code points it
    // would have 12 and lose.
    QTest::newRow("shortest, Chinese and flags")
        << QStringList{"/照片/abc.jpg@1", "/照片/🇨🇳🇨🇳.jpg@1"} << int(LockRule::ShortestPath) << ""
        << ".L";
    // Unlike the other rules, this one may lock several copies of a group: both "/m/1" and the one
    // in the sub-folder.
    QTest::newRow("in folder, every match")
        << QStringList{"/dl/1@1", "/m/1@1", "/m/sub/1@1"} << int(LockRule::InFolder) << "/m"
        << ".LL";
    // Falling back to the head means a group whose copies all lie elsewhere still keeps one of
    // them.
    QTest::newRow("in folder, no match keeps the head")
        << QStringList{"/dl/1@1", "/x/1@1"} << int(LockRule::InFolder) << "/m"
        << "L.";
    QTest::newRow("one file") << QStringList{"/only@1"} << int(LockRule::Newest) << ""
                              << "L";
}

void TestLockRules::oneGroup()
{
    QFETCH(QStringList, group);
    QFETCH(int, rule);
    QFETCH(QString, folder);
    // The rule travels through the data table as an int and is turned back into a LockRule here.
    QTEST(lockText(locksForGroup(entriesOf(group), LockRule(rule), folder)), "locks");
}

void TestLockRules::folders_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("inside");
    QTest::addColumn<QString>("folderOfPath");
    QTest::newRow("in it") << "/a/b/c.txt"
                           << "/a/b" << true << "/a/b";
    QTest::newRow("in a sub-folder") << "/a/b/c/d.txt"
                                     << "/a/b" << true << "/a/b/c";
    // "/a/b" is the beginning of "/a/bc/d.txt" as text, so the match has to end at a slash.
    QTest::newRow("a longer name is another folder") << "/a/bc/d.txt"
                                                     << "/a/b" << false << "/a/bc";
    QTest::newRow("letter case counts") << "/A/b.txt"
                                        << "/a" << false << "/A";
    // A root already ends in a slash; adding another before comparing would look for "//" and miss
    // the file. The parent folder likewise comes back as "/", not as an empty text.
    QTest::newRow("root") << "/c.txt"
                          << "/" << true << "/";
    QTest::newRow("drive root") << "C:/c.txt"
                                << "C:/" << true << "C:/";
    // A path does not lie inside itself; its folder is the one above.
    QTest::newRow("the folder itself") << "/a/b"
                                       << "/a/b" << false << "/a";
    // An empty folder matches nothing, rather than being taken as the beginning of every path.
    QTest::newRow("no folder") << "/a/b.txt"
                               << "" << false << "/a";
}

void TestLockRules::folders()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QTEST(isPathInFolder(path, folder), "inside");
    QTEST(folderOfPath(path), "folderOfPath");
}

// Hidden rows keep their locks and are not counted; a group's first shown
// row stands in for its head.
void TestLockRules::onlyShownRowsCount()
{
    ResultsHarness harness;
    // Two groups: rows 0 to 2 and rows 3 to 4, with rows 0 and 3 as heads, which start out locked.
    const QStringList specs = {"/a/1@1", "/b/1@9", "/c/1@5", "/a/2@1", "/b/2@2"};
    for (int row = 0; row < specs.size(); ++row)
        harness.addRow(row,
                       makeEntry(specs[row].section('@', 0, 0), row == 0 || row == 3,
                                 specs[row].section('@', 1).toLongLong()));
    harness.model().setRowHidden(1, true);
    harness.model().setRowHidden(3, true);
    QCOMPARE(tableLocks(harness.table), QString("L..L."));
    // Row 1 has the newest time, 9, but is hidden, so row 2 with 5 wins over row 0 with 1. In the
    // second group row 4 is the only one shown and gets locked, while hidden row 3 keeps the lock
    // it had.
    harness.model().setLocks(rowLocksByRule(harness.model(), LockRule::Newest));
    QCOMPARE(tableLocks(harness.table), QString("..LLL"));
    // Row 0 lies in "/a" and takes the lock from row 2. Row 4 does not, but as the first shown row
    // of its group it is kept in place of the hidden head.
    harness.model().setLocks(rowLocksByRule(harness.model(), LockRule::InFolder, "/a"));
    QCOMPARE(tableLocks(harness.table), QString("L..LL"));
}

void TestLockRules::folderLocks()
{
    ResultsHarness harness;
    const QStringList paths = {"/m/1", "/dl/1", "/m/sub/1", "/m2/1", "/dl/2", "/m/2"};
    for (int row = 0; row < paths.size(); ++row)
        harness.addRow(row, makeEntry(paths[row], row % 3 == 0));
    harness.model().setRowHidden(5, true);
    // The last argument is the lock to set. Unlocking "/m" frees row 0 and leaves "/m2/1" in row 3
    // locked. The first group then has no lock at all: unlike the rules, a folder lock does not
    // keep one copy per group.
    harness.model().setLocks(rowLocksInFolder(harness.model(), "/m", false));
    QCOMPARE(tableLocks(harness.table), QString("...L.."));
    harness.model().setLocks(rowLocksInFolder(harness.model(), "/dl", true));
    QCOMPARE(tableLocks(harness.table), QString(".L.LL."));
    // Rows 0 and 2 are added to the locks already set; row 5 also lies in "/m" but is hidden and
    // stays unlocked.
    harness.model().setLocks(rowLocksInFolder(harness.model(), "/m", true));
    QCOMPARE(tableLocks(harness.table), QString("LLLLL."));
}

// A thousand locks are one change of the table, so one repaint.
void TestLockRules::thousandRowsInOneChange()
{
    ResultsHarness harness;
    // 500 pairs, each headed by its even row. The row number is the time, so the odd row is always
    // the newer one and the rule below has to flip every row.
    for (int row = 0; row < 1000; ++row)
        harness.addRow(row,
                       makeEntry(QString("/d%1/f%2").arg(row % 2).arg(row / 2), row % 2 == 0, row));
    // Set up after the rows are in, so that only the lock changes are counted.
    QSignalSpy changes(harness.table.model(), &QAbstractItemModel::dataChanged);
    harness.model().setLocks(rowLocksByRule(harness.model(), LockRule::Newest));
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.first().at(0).toModelIndex().row(), 0);
    QCOMPARE(changes.first().at(1).toModelIndex().row(), 999);
    QCOMPARE(tableLocks(harness.table), QString(".L").repeated(500));
    changes.clear();
    // Nothing to change: nothing to repaint.
    harness.model().setLocks(rowLocksByRule(harness.model(), LockRule::Newest));
    QCOMPARE(changes.size(), 0);
}

QTEST_MAIN(TestLockRules)
#include "tst_lockrules.moc"
