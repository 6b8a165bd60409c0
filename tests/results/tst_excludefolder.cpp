// "排除此文件夹" without the window: the list of excluded folders it leaves,
// and the rows it hides, with case as each platform's file systems keep it.
#include "resultexcludeaction.h"
#include "resultsharness.h"

#include <QtTest>

class TestExcludeFolder : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls each _data function first, then runs the test of the same name once for each
    // row it added.
    void addedToTheList_data();
    void addedToTheList();
    void rowsInTheFolder_data();
    void rowsInTheFolder();
};

void TestExcludeFolder::addedToTheList_data()
{
    // The first three columns are the arguments of withExcludedFolder; "after" is the whole list
    // it must return, so the order and spelling of the old entries are checked too.
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<QStringList>("after");
    const QStringList some = {"node_modules", "*-cache"};
    QTest::newRow("to an empty list")
        << QStringList() << "/home/u/build" << false << QStringList{"/home/u/build"};
    QTest::newRow("after the others")
        << some << "/home/u/build" << false << (some + QStringList{"/home/u/build"});
    QTest::newRow("listed already")
        << QStringList{"/home/u/build"} << "/home/u/build" << false << QStringList{"/home/u/build"};
    // A trailing slash does not make another folder: nothing is added, and the listed entry keeps
    // its own spelling.
    QTest::newRow("listed with a trailing slash")
        << QStringList{"/home/u/build/"} << "/home/u/build" << false
        << QStringList{"/home/u/build/"};
#ifdef Q_OS_WIN
    // Elsewhere a backslash is part of a name.
    QTest::newRow("listed with backslashes")
        << QStringList{"C:\\Users\\u\\build"} << "C:/Users/u/build" << true
        << QStringList{"C:\\Users\\u\\build"};
#endif
    // Other letter case counts as listed already when case is ignored. The next row passes false
    // and gets both spellings, the new one last.
    QTest::newRow("other case, case ignored")
        << QStringList{"C:/Users/U/Build"} << "C:/users/u/build" << true
        << QStringList{"C:/Users/U/Build"};
    QTest::newRow("other case, case kept")
        << QStringList{"/home/u/Build"} << "/home/u/build" << false
        << QStringList{"/home/u/Build", "/home/u/build"};
    // A name matches folders anywhere; the full path is still added.
    QTest::newRow("a name is no path") << QStringList{"build"} << "/home/u/build" << false
                                       << QStringList{"build", "/home/u/build"};
    // A root keeps its slash: "C:/" is stored whole, not cut to "C:".
    QTest::newRow("a root") << QStringList() << "C:/" << true << QStringList{"C:/"};
}

void TestExcludeFolder::addedToTheList()
{
    QFETCH(QStringList, listed);
    QFETCH(QString, folder);
    QFETCH(bool, ignoreCase);
    QTEST(withExcludedFolder(listed, folder, ignoreCase), "after");
}

void TestExcludeFolder::rowsInTheFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<QList<int>>("rows");
    // The rows of the table below, row 5 hidden.
    QTest::newRow("the folder and below") << "/d/A" << false << QList<int>{0, 1, 2};
    QTest::newRow("a trailing slash") << "/d/A/" << false << QList<int>{0, 1, 2};
    // "/d/A/sub" holds row 1 directly and row 2 through "deeper", but not row 0, which lies one
    // level up.
    QTest::newRow("a sub-folder") << "/d/A/sub" << false << QList<int>{1, 2};
    QTest::newRow("case kept") << "/d/a" << false << QList<int>{6};
    QTest::newRow("case ignored") << "/d/a" << true << QList<int>{0, 1, 2, 6};
    // "/d/B" holds rows 3 and 5, but row 5 is hidden already, so 3 alone is reported.
    QTest::newRow("hidden rows stay as they are") << "/d/B" << false << QList<int>{3};
    QTest::newRow("the root") << "/" << false << QList<int>{0, 1, 2, 3, 4, 6};
}

void TestExcludeFolder::rowsInTheFolder()
{
    QFETCH(QString, folder);
    QFETCH(bool, ignoreCase);
    ResultsHarness harness;
    // Row 4, "/d/A2/w", begins with the text "/d/A" yet lies in another folder, so a plain prefix
    // comparison would wrongly report it for "/d/A".
    const QStringList paths = {
        "/d/A/x", "/d/A/sub/y", "/d/A/sub/deeper/z", "/d/B/x", "/d/A2/w", "/d/B/hidden", "/d/a/v"};
    for (int row = 0; row < paths.size(); ++row)
        harness.addRow(row, makeEntry(paths.at(row), row % 2 == 0));
    // Must come before the call below, which is to leave out rows that are hidden at that moment.
    harness.model().setRowHidden(5, true);
    QTEST(shownRowsInFolder(harness.model(), folder, ignoreCase), "rows");
}

QTEST_MAIN(TestExcludeFolder)
#include "tst_excludefolder.moc"
