// Small hand-made searches with their results and notices written out, run
// on the engine and on the plain reference search alike.

#include "enginerun.h"
#include "filesystemfixtures.h"
#include "fixturetree.h"
#include "referencesearch.h"
#include "searchclock.h"
#include "testsandbox.h"

#include <QtTest>

#include <memory>

namespace {

// count files with distinct contents in one folder; their order is the file
// system's, which does not matter when nothing matches.
QStringList distinctFiles(int folder, int count)
{
    // Both name and content carry the index, as in "0/f3=content 3", so the files match neither by
    // name nor by digest.
    QStringList entries;
    for (int i = 0; i < count; ++i)
        entries << QString("%1/f%2=content %2").arg(folder).arg(i);
    return entries;
}

QStringList expectedNotices(int progress)
{
    // The count covers the start and the closing "progress" as well as those sent while grouping.
    QStringList notices;
    for (int i = 0; i < progress; ++i)
        notices << "progress";
    return notices << "End Signal";
}

// "H 0/a" for a head, "M 2/c" for a member, paths relative to the fixture.
QStringList tokens(const QList<DupEntry> &results, const QString &root)
{
    QStringList out;
    for (const DupEntry &e : results)
        out << QString(e.isFirst ? "H " : "M ") + e.path.mid(root.size() + 1);
    return out;
}

} // namespace

class SearchExamplesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void examples_data();
    void examples();

private:
    // Shared by all rows, so each row has to make a folder of its own inside it.
    std::unique_ptr<TestSandbox> sandbox;
};

void SearchExamplesTest::initTestCase()
{
    sandbox = std::make_unique<TestSandbox>();
    // One minute in milliseconds, set once before any row builds its files.
    SearchClock::setOffsetMsecs(60 * 1000);
}

// Each row gives its values in the order of the columns. A file entry reads "folder/path=content",
// with "=@" for a hard link and "=->" for a symbolic link. The progress value is two more than the
// notices of the grouping stage, which depend on the number of files left after links are merged.
void SearchExamplesTest::examples_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("method"); // digest, name, or both/neither flags set
    QTest::addColumn<bool>("depthAll");
    QTest::addColumn<int>("folders");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("progress");

    // Collection order is fixed by giving each folder at most one file and
    // one sub-folder: a, then s/b, then s/t/c.
    const QStringList abc{"0/a=x", "0/s/b=x", "0/s/t/c=x"};
    QTest::newRow("three equal, all copies: head then the later ones reversed")
        << "compAll" << "digest" << true << 1 << abc << QStringList{"H 0/a", "M 0/s/t/c", "M 0/s/b"} << 5;
    // b is stored as a member when its own pass comes, so it takes no further copy and c stays
    // alone.
    QTest::newRow("three equal, first copy: a pair, the odd one left")
        << "compAll" << "digest" << false << 1 << abc << QStringList{"H 0/a", "M 0/s/b"} << 5;
    // Here c is not yet stored when its pass comes and d is still free, so they form a second
    // pair.
    QTest::newRow("four equal, first copy: two pairs")
        << "compAll" << "digest" << false << 1 << (QStringList(abc) << "0/s/t/u/d=x")
        << QStringList{"H 0/a", "M 0/s/b", "H 0/s/t/c", "M 0/s/t/u/d"} << 6;
    QTest::newRow("four equal, all copies")
        << "compAll" << "digest" << true << 1 << (QStringList(abc) << "0/s/t/u/d=x")
        << QStringList{"H 0/a", "M 0/s/t/u/d", "M 0/s/t/c", "M 0/s/b"} << 6;
    // Each set has a single copy, so both depth settings must give the same list, ordered by head
    // and not by collection.
    const QStringList interleaved{"0/a1=A", "1/b1=B", "2/a2=A", "3/b2=B"};
    QTest::newRow("two sets collected a1 b1 a2 b2, all copies")
        << "compAll" << "digest" << true << 4 << interleaved
        << QStringList{"H 0/a1", "M 2/a2", "H 1/b1", "M 3/b2"} << 6;
    QTest::newRow("two sets collected a1 b1 a2 b2, first copy")
        << "compAll" << "digest" << false << 4 << interleaved
        << QStringList{"H 0/a1", "M 2/a2", "H 1/b1", "M 3/b2"} << 6;
    QTest::newRow("equal files across three folders")
        << "compAll" << "digest" << true << 3 << QStringList{"0/p=same", "1/q=same", "2/r=same"}
        << QStringList{"H 0/p", "M 2/r", "M 1/q"} << 5;
    QTest::newRow("empty files are equal")
        << "compAll" << "digest" << true << 2 << QStringList{"0/e=", "1/f=", "1/s/g=nonempty"}
        << QStringList{"H 0/e", "M 1/f"} << 5;
    QTest::newRow("same size, last byte differs")
        << "compAll" << "digest" << true << 2 << QStringList{"0/p=abcdef1", "1/q=abcdef2"} << QStringList{} << 4;
    // The contents are equal, so a match here would mean that a name search looked at them.
    QTest::newRow("by name, names differ in case only")
        << "compAll" << "name" << true << 2 << QStringList{"0/Report.doc=1", "1/report.doc=1"} << QStringList{} << 4;
    QTest::newRow("by name, same name and different content")
        << "compAll" << "name" << true << 2 << QStringList{"0/a.txt=one", "1/a.txt=two"}
        << QStringList{"H 0/a.txt", "M 1/a.txt"} << 4;
    QTest::newRow("by digest, same name and different content")
        << "compAll" << "digest" << true << 2 << QStringList{"0/a.txt=one", "1/a.txt=two"} << QStringList{} << 4;
    QTest::newRow("no file") << "compAll" << "digest" << true << 1 << QStringList{} << QStringList{} << 2;
    // The entry ending in a slash makes an empty folder. With no files the grouping stage is
    // silent, which leaves the start and the closing notice.
    QTest::newRow("no file in three folders") << "compAll" << "name" << false << 3 << QStringList{"1/s/"}
                                              << QStringList{} << 2;
    QTest::newRow("one file") << "compAll" << "digest" << true << 1 << QStringList{"0/a=x"} << QStringList{} << 3;
    // n files send n / (n / 8 + 1) notices while grouping.
    QTest::newRow("7 files, no match") << "compAll" << "digest" << true << 1 << distinctFiles(0, 7)
                                       << QStringList{} << 9;
    // One file more than in the row above but fewer notices: from 8 on the step is no longer 0, so
    // only every second file sends one, 4 + 2 = 6.
    QTest::newRow("8 files, no match") << "compAll" << "digest" << true << 1 << distinctFiles(0, 8)
                                       << QStringList{} << 6;
    QTest::newRow("16 files, no match") << "compAll" << "digest" << true << 1 << distinctFiles(0, 16)
                                        << QStringList{} << 7;
    QTest::newRow("17 files, no match") << "compAll" << "name" << true << 1 << distinctFiles(0, 17)
                                        << QStringList{} << 7;
    // The step is 8, so every ninth file sends a notice: 7 of them, plus 2.
    QTest::newRow("64 files, no match") << "compAll" << "digest" << false << 1 << distinctFiles(0, 64)
                                        << QStringList{} << 9;

    // Two files in the first folder give 2 + 2 notices; the file of the other folder adds none.
    QTest::newRow("first folder: duplicates only inside it")
        << "compFirst" << "digest" << true << 2 << QStringList{"0/x=same", "0/s/y=same", "1/z=other"}
        << QStringList{} << 4;
    QTest::newRow("first folder: duplicates only among the others")
        << "compFirst" << "digest" << true << 3 << QStringList{"0/p=u", "1/q=same", "2/r=same"}
        << QStringList{} << 3;
    const QStringList acrossBorder{"0/a1=X", "0/s/a2=X", "1/b1=X", "1/s/b2=X"};
    QTest::newRow("first folder: a1 a2 against b1 b2, all copies")
        << "compFirst" << "digest" << true << 2 << acrossBorder << QStringList{"H 0/a1", "M 1/s/b2", "M 1/b1"} << 4;
    // a1 takes b1 and then refuses b2. The pass of a2 meets the stored b1 first and ends there, so
    // b2 is not paired although it is free.
    QTest::newRow("first folder: a1 a2 against b1 b2, first copy")
        << "compFirst" << "digest" << false << 2 << acrossBorder << QStringList{"H 0/a1", "M 1/b1"} << 4;
    // Folder 1 is collected as b, then s/a, yet the group of a comes first because the files of
    // the first folder drive the outer loop.
    QTest::newRow("first folder: groups in the order of their heads")
        << "compFirst" << "digest" << true << 2 << QStringList{"0/a=A", "0/s/b=B", "1/b=B", "1/s/a=A"}
        << QStringList{"H 0/a", "M 1/s/a", "H 0/s/b", "M 1/b"} << 4;
    QTest::newRow("first folder: by name, X.TXT stays out")
        << "compFirst" << "name" << true << 4 << QStringList{"0/x.txt=1", "1/x.txt=2", "2/x.txt=3", "3/X.TXT=4"}
        << QStringList{"H 0/x.txt", "M 2/x.txt", "M 1/x.txt"} << 3;
    // The 16 files send their 5 notices even though there is nothing to compare them with.
    QTest::newRow("first folder: 16 files, the others empty")
        << "compFirst" << "digest" << true << 3 << distinctFiles(0, 16) << QStringList{} << 7;
    QTest::newRow("first folder: empty")
        << "compFirst" << "digest" << true << 3 << QStringList{"1/a=X", "2/a=X"} << QStringList{} << 2;

    // Odd flag pairs compare by content: a name search must be asked for.
    const QStringList mixed{"0/a.txt=one", "1/a.txt=two", "2/p=same", "3/q=same"};
    QTest::newRow("both flags set: by digest") << "compAll" << "both" << true << 4 << mixed
                                               << QStringList{"H 2/p", "M 3/q"} << 6;
    QTest::newRow("neither flag set: by content") << "compAll" << "neither" << true << 4 << mixed
                                                  << QStringList{"H 2/p", "M 3/q"} << 6;
    // The same name with other content comes first among the others and must be passed over for q.
    QTest::newRow("neither flag set, first folder: by content")
        << "compFirst" << "neither" << true << 2 << QStringList{"0/a.txt=one", "1/a.txt=two", "1/s/q=one"}
        << QStringList{"H 0/a.txt", "M 1/s/q"} << 3;
    QTest::newRow("both flags set, first folder: by digest")
        << "compFirst" << "both" << true << 2 << QStringList{"0/a.txt=one", "1/a.txt=two", "1/s/q=one"}
        << QStringList{"H 0/a.txt", "M 1/s/q"} << 3;

    // One physical file is one file, kept at its first path.
    QTest::newRow("hard link is not a duplicate")
        << "compAll" << "digest" << true << 3 << QStringList{"0/a=X", "1/b=@0/a", "2/c=X"}
        << QStringList{"H 0/a", "M 2/c"} << 4;
    // Only one file is left after the merge, hence 1 + 2 notices and no pair.
    QTest::newRow("hard link by name")
        << "compAll" << "name" << true << 2 << QStringList{"0/a=X", "1/a=@0/a"} << QStringList{} << 3;
    QTest::newRow("link to a file is not a duplicate")
        << "compAll" << "digest" << true << 3 << QStringList{"0/a=X", "1/b=->0/a", "2/c=X"}
        << QStringList{"H 0/a", "M 2/c"} << 4;
    // Collection follows the folder numbers, not the order of the entries, so 0/l is met before
    // 1/a. The head must still be 1/a, because a path that is no link displaces a link.
    QTest::newRow("link collected before its target gives way to the target")
        << "compAll"
        << "digest" << true << 3 << QStringList{"1/a=X", "0/l=->1/a", "2/c=X"}
        << QStringList{"H 1/a", "M 2/c"} << 4;
    // 0/s was entered under folder 0, so 1/l is not entered and a is collected once.
    QTest::newRow("linked folder reaching collected files")
        << "compAll" << "digest" << true << 3 << QStringList{"0/s/a=X", "1/l=->0/s", "2/c=X"}
        << QStringList{"H 0/s/a", "M 2/c"} << 4;
    // The search folder itself is marked as entered before its sub-folders are walked, which ends
    // the loop at once.
    QTest::newRow("link to an ancestor folder")
        << "compAll" << "digest" << true << 1 << QStringList{"0/a=X", "0/s/b=X", "0/s/loop=->0"}
        << QStringList{"H 0/a", "M 0/s/b"} << 4;
    // Folder 1 is entered through 0/l, so b carries that path and folder 1 adds nothing in its own
    // turn.
    QTest::newRow("link into the next search folder")
        << "compAll" << "digest" << true << 2 << QStringList{"0/a=X", "0/l=->1", "1/b=X"}
        << QStringList{"H 0/a", "M 0/l/b"} << 4;
    // 1/a is dropped as a second path to 0/a, which leaves the other side empty.
    QTest::newRow("first folder: hard link into another folder")
        << "compFirst" << "digest" << true << 2 << QStringList{"0/a=X", "1/a=@0/a"} << QStringList{} << 3;
}

void SearchExamplesTest::examples()
{
    QFETCH(QString, mode);
    QFETCH(QString, method);
    QFETCH(bool, depthAll);
    QFETCH(int, folders);
    QFETCH(QStringList, files);
    QFETCH(QStringList, expected);
    QFETCH(int, progress);

    // Only rows with a symbolic link entry are skipped; hard link rows still run.
    if (!symbolicLinksPossible() && files.filter(QStringLiteral("=->")).size() > 0)
        QSKIP(noSymbolicLinks());
    // Gives each row a fresh folder, so files of earlier rows cannot turn up in its search.
    static int serial = 0;
    const QString root = sandbox->makeFolder(QString("example-%1").arg(++serial));
    QString error;
    const QStringList tops = buildFixture(root, folders, files, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    SearchSettings s;
    // "neither" matches none of these comparisons and leaves both flags false.
    s.contrastMd5 = method == "digest" || method == "both";
    s.contrastName = method == "name" || method == "both";
    s.depthAll = depthAll;
    s.depthFirst = !depthAll;
    const SearchJob job{tops, mode, s};

    // The reference must get the example right before it may judge anything.
    const SearchOutcome want = referenceSearch(job);
    QCOMPARE(tokens(want.results, root), expected);
    QCOMPARE(want.notices, expectedNotices(progress));

    QString faults;
    const SearchOutcome got = runEngine(job, &faults);
    QCOMPARE(tokens(got.results, root), expected);
    QCOMPARE(got.notices, expectedNotices(progress));
    QCOMPARE(faults, QString());
    // The tokens show only head or member and path; this also compares mtime and delivered with
    // the reference.
    QVERIFY2(sameEntries(got.results, want.results), qPrintable(describeResults(got.results, root)));
}

QTEST_GUILESS_MAIN(SearchExamplesTest)
#include "tst_searchexamples.moc"
