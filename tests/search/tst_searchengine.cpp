/*
 * Runs the duplicate search against real files in a sandbox and checks which sets it finds, which
 * notices it sends and how many bytes it reads. initTestCase writes the fixtures that many tests
 * share; the others write a folder of their own. WorkerFind, directly or through runSearch, yields
 * results, notices and figures, while a SearchEngine driven by hand with collect and then
 * findGroups yields sets as collection positions. Those positions follow folder order and then
 * name order, so file names decide the expected numbers. The stop tests raise the flag before the
 * start, from a notice or from a second thread.
 */
#include "contentsplitter.h"
#include "filesystemfixtures.h"
#include "noticelog.h"
#include "searchclock.h"
#include "searchcounters.h"
#include "searchengine.h"
#include "searchfixtures.h"
#include "smallrunsplitter.h"
#include "testhooks.h"
#include "testsandbox.h"
#include "treewalk.h"
#include "workerfind.h"

#include <QFile>
#include <QtTest>

#include <algorithm>
#include <memory>

#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The device whose files and folders all report inode 1, as some FUSE and
// network file systems do; 0 for none.
std::atomic<quint64> oneInodeDevice{0};

// Has the signature setInodeRewrite expects: it gets the device and real inode and returns the
// inode to report. Files on other devices keep their own number, so the rewrite stays limited to
// the device under test.
quint64 oneInodeOn(quint64 device, quint64 inode)
{
    return device == oneInodeDevice.load() ? 1 : inode;
}

// While it lives, every file and folder of the device of path reports
// inode 1.
class OneInodeForAll
{
public:
    // The device is stored before the rewrite is installed, so the first rewritten call already
    // compares against the right one. If stat fails, the device stays at 0, the value for none.
    explicit OneInodeForAll(const QString &path)
    {
        struct stat st;
        if (::stat(QFile::encodeName(path).constData(), &st) == 0)
            oneInodeDevice = quint64(st.st_dev);
        setInodeRewrite(oneInodeOn);
    }
    // Undoes the constructor in reverse: the rewrite goes first, then the device it reads. The
    // object must outlive the search that is meant to see the false inodes.
    ~OneInodeForAll()
    {
        setInodeRewrite(nullptr);
        oneInodeDevice = 0;
    }
    OneInodeForAll(const OneInodeForAll &) = delete;
    OneInodeForAll &operator=(const OneInodeForAll &) = delete;
};

// The full notice sequence of a run: two progress notices that come even when nothing is grouped,
// stageNotices more from the grouping, and the end notice last. With 0 that is progress, progress,
// End Signal.
QStringList expectedNotices(int stageNotices)
{
    QStringList notices(stageNotices + 2, "progress");
    notices.append("End Signal");
    return notices;
}

// Progress notices expected while n files are grouped: one for every n / 8 + 1 files, in
// whole-number division. So 7 files give 7 / 1 = 7, 8 give 8 / 2 = 4, 16 give 16 / 3 = 5 and 100
// give 100 / 13 = 7. No files give 0, and the + 1 keeps the divisor from being zero.
int stageNoticesFor(int n)
{
    return n / (n / 8 + 1);
}

// Settings for a comparison by content; depthAll chooses between reporting all copies of a file
// and only the first one found for it.
SearchSettings withDepth(bool depthAll)
{
    return settingsFor(true, depthAll);
}

// The same choice of depth for a comparison by file name, in which contents are not read.
SearchSettings byName(bool depthAll)
{
    return settingsFor(false, depthAll);
}

// The sets of equal files the engine found, as collection positions, sorted.
QList<QList<int>> sortedSets(const FileGroups &groups)
{
    // Only the list of sets is sorted, by their first differing position. The order inside a set
    // stays as the engine left it, so comparing with an expected list also checks that positions
    // within a set ascend.
    QList<QList<int>> found;
    for (qsizetype g = 0; g < groups.count(); ++g)
        found.append(QList<int>(groups.first(g), groups.last(g)));
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

// Qt Test runs initTestCase once before the other slots, and calls each slot named with _data to
// fill the rows for the test of the same name. The slots share the sandbox and its root, so a test
// that adds files must use a folder no other test counts.
class TestSearchEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void groups_data();
    void groups();
    void noticeCounts_data();
    void noticeCounts();
    void unknownModeStillEnds_data();
    void unknownModeStillEnds();
    void onePhysicalFileOnce_data();
    void onePhysicalFileOnce();
    void identitiesThatLie_data();
    void identitiesThatLie();
    void unreadableAtDigestLeftOut();
    void degenerateComparison_data();
    void degenerateComparison();
    void samplesSplitOnlyUnequalFiles();
    void piecesSplitFilesOfOneSize_data();
    void piecesSplitFilesOfOneSize();
    void unequalFileReadNoFurther();
    void smallRunsAcrossTheFirstFolder_data();
    void smallRunsAcrossTheFirstFolder();
    void largeFilesInStripes_data();
    void largeFilesInStripes();
    void countersAfterSearch();
    void stopBeforeAndDuringGrouping_data();
    void stopBeforeAndDuringGrouping();
    void stopDuringDigest();
    void stopDuringWalk();

private:
    // Fixtures are named relative to root throughout, and describe() strips root again, so
    // expected lists hold short names.
    QString path(const QString &relative) const { return root + "/" + relative; }
    QStringList paths(const QStringList &relative) const
    {
        QStringList absolute;
        for (const QString &folder : relative)
            absolute.append(path(folder));
        return absolute;
    }
    // QVERIFY returns only from this helper: a failed write marks the test as failed, but the
    // calling test goes on to its next line.
    void write(const QString &relative, const QByteArray &content)
    {
        QVERIFY(writeFile(path(relative), content));
    }

    // Created in initTestCase rather than in a constructor, so it is null until Qt Test has called
    // that slot.
    std::unique_ptr<TestSandbox> sandbox;
    QString root;
};

void TestSearchEngine::initTestCase()
{
    sandbox = std::make_unique<TestSandbox>();
    root = sandbox->makeFolder("engine");
    // The listing order is by name, so names give the collection order.
    for (const char *name : {"three/a", "three/b", "three/c"})
        write(name, "same");
    // Six bytes against the four of the others in the folder, so its size alone rules it out and
    // it need not be read.
    write("three/u", "unique");
    for (const char *name : {"four/a", "four/b", "four/c", "four/d"})
        write(name, "four");
    // All four are two bytes long, so size cannot separate them, and the two sets alternate in
    // collection order.
    write("pairs/1", "XX");
    write("pairs/2", "YY");
    write("pairs/3", "XX");
    write("pairs/4", "YY");
    // Report.doc and report.doc have equal content and names that differ in case; the two a.txt
    // have equal names and different content. A search by name must therefore report a.txt alone.
    write("names1/Report.doc", "A");
    write("names1/a.txt", "x");
    write("names2/report.doc", "A");
    write("names2/a.txt", "yyy");
    // Three kinds of set for the first-folder comparison: "cross" lies on both sides, "inside"
    // only in the first folder, and "others" only in the folders after it. Only "cross" may be
    // reported.
    write("first/a1", "cross");
    write("first/a2", "cross");
    write("first/f1", "inside");
    write("first/f2", "inside");
    write("second/b1", "cross");
    write("second/b2", "cross");
    write("second/w1", "others");
    write("third/w2", "others");
    // Every size differs, so a match among these can come only from the name; X.TXT is there to be
    // left out for its case.
    write("nfirst/x.txt", "1");
    write("nsecond/x.txt", "22");
    write("nthird/x.txt", "333");
    write("nthird/X.TXT", "4444");
    write("empties/e1", "");
    write("empties/e2", "");
    QVERIFY(QDir().mkpath(path("empty")));
    // File i holds i + 1 bytes, so within one folder no two files share a size or a name and no
    // set can form. Two of these folders together do match: f000 to f006 are alike in unique7 and
    // unique100.
    for (int n : {1, 7, 8, 16, 100}) {
        for (int i = 0; i < n; ++i)
            write(QString("unique%1/f%2").arg(n).arg(i, 3, 10, QChar('0')), QByteArray(i + 1, 'u'));
    }
    // Two paths to one physical file, with the same name, so that both a search by content and one
    // by name would pair them if the paths were counted as two files.
    write("hard1/n.txt", "hard content");
    QVERIFY(QDir().mkpath(path("hard2")));
    QVERIFY(makeHardLink(path("hard1/n.txt"), path("hard2/n.txt")));
    write("soft/a.txt", "soft");
    write("soft/c.txt", "soft");
    QVERIFY(QFile::link(path("soft/a.txt"), path("soft/b.txt")));
    // linked2/y can be reached directly and through linked1/zlink; which path is reported depends
    // on which folder is walked first.
    write("linked1/x", "linked");
    write("linked2/y", "linked");
    QVERIFY(QFile::link(path("linked2"), path("linked1/zlink")));
    // The pair with equal names differs in content and the pair with equal content differs in
    // name, so the result shows which comparison was really made.
    write("degen1/same.txt", "one");
    write("degen1/x", "content");
    write("degen2/same.txt", "two!");
    write("degen2/y", "content");
    // Dated past 2038-01-19, where 32-bit seconds wrap to 1901.
    for (const char *name : {"late/a", "late/b"}) {
        write(name, "late");
        QFile late(path(name));
        QVERIFY(late.open(QIODevice::ReadWrite));
        // 4102444800 is above 2147483647, the largest signed 32-bit value, so a modification time
        // squeezed through 32 bits would come out wrong in the check made in groups().
        QVERIFY(late.setFileTime(QDateTime::fromSecsSinceEpoch(Q_INT64_C(4102444800), Qt::UTC),
                                 QFileDevice::FileModificationTime));
    }
    SearchClock::setOffsetMsecs(10000);
}

// Each expected line is H for the head of a set or M for a file matched to it, followed by the
// path. With all copies, the members after the head are listed from the last position back to the
// first.
void TestSearchEngine::groups_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<SearchSettings>("settings");
    QTest::addColumn<QStringList>("expected");

    const QString all = "compAll";
    const QString first = "compFirst";
    QTest::newRow("three equal, all copies") << QStringList{"three"} << all << withDepth(true)
                                             << QStringList{"H three/a", "M three/c", "M three/b"};
    // Looking for the first copy pairs three/a with three/b. That leaves three/c with no partner,
    // so it is not reported at all.
    QTest::newRow("three equal, first copy")
        << QStringList{"three"} << all << withDepth(false) << QStringList{"H three/a", "M three/b"};
    // The first copy of four/a is four/b; the search then goes on with the files not yet used, so
    // four/c becomes a head of its own with four/d.
    QTest::newRow("four equal, first copy")
        << QStringList{"four"} << all << withDepth(false)
        << QStringList{"H four/a", "M four/b", "H four/c", "M four/d"};
    QTest::newRow("four equal, all copies")
        << QStringList{"four"} << all << withDepth(true)
        << QStringList{"H four/a", "M four/d", "M four/c", "M four/b"};
    // Sets come in the order of their first file: 1 and 3 before 2 and 4, although 2 lies between
    // the files of the first set.
    QTest::newRow("interleaved sets")
        << QStringList{"pairs"} << all << withDepth(true)
        << QStringList{"H pairs/1", "M pairs/3", "H pairs/2", "M pairs/4"};
    // "four" is given before "three", and its sets come first. The fixtures also show that the
    // pairing starts afresh for each set.
    QTest::newRow("across folders, in folder order")
        << QStringList{"four", "three"} << all << withDepth(false)
        << QStringList{"H four/a", "M four/b", "H four/c", "M four/d", "H three/a", "M three/b"};
    QTest::newRow("by name, case counts") << QStringList{"names1", "names2"} << all << byName(true)
                                          << QStringList{"H names1/a.txt", "M names2/a.txt"};
    QTest::newRow("empty files are equal") << QStringList{"empties"} << all << withDepth(true)
                                           << QStringList{"H empties/e1", "M empties/e2"};
    QTest::newRow("dated after 2038")
        << QStringList{"late"} << all << withDepth(true) << QStringList{"H late/a", "M late/b"};
    // first/a2 equals the head too but lies in the first folder, so it is not listed as a member:
    // matches are wanted from the other folders only.
    QTest::newRow("first folder, all copies")
        << QStringList{"first", "second", "third"} << first << withDepth(true)
        << QStringList{"H first/a1", "M second/b2", "M second/b1"};
    QTest::newRow("first folder, first copy")
        << QStringList{"first", "second", "third"} << first << withDepth(false)
        << QStringList{"H first/a1", "M second/b1"};
    QTest::newRow("first folder by name")
        << QStringList{"nfirst", "nsecond", "nthird"} << first << byName(true)
        << QStringList{"H nfirst/x.txt", "M nthird/x.txt", "M nsecond/x.txt"};
    // "three" has equal files of its own, and "others" occurs in both second and third, but no set
    // spans the first folder and another, so nothing is reported.
    QTest::newRow("only other folders match")
        << QStringList{"three", "second", "third"} << first << withDepth(true) << QStringList();
}

// Besides the sets themselves, checks what every result entry carries about its file, since later
// steps rely on it to recognise that file again.
void TestSearchEngine::groups()
{
    QFETCH(QStringList, folders);
    QFETCH(QString, mode);
    QFETCH(SearchSettings, settings);
    QFETCH(QStringList, expected);
    if (runsUnderWine() && folders.contains("late"))
        QSKIP("wine reports a file's modification time as its creation time: dated 2100, it looks "
              "born in the future");

    const SearchRun run = runSearch(paths(folders), mode, settings);
    QCOMPARE(describe(root, run.results), expected);
    for (const DupEntry &entry : run.results) {
        QCOMPARE(entry.delivered, 0);
        // Compared in whole seconds, the unit of the entry. For the files dated after 2038 this
        // fails if the time was narrowed on the way.
        QCOMPARE(qint64(entry.mtime), QFileInfo(entry.path).lastModified().toSecsSinceEpoch());
        // What a move to the bin checks the file against.
        QCOMPARE(entry.size, QFileInfo(entry.path).size());
        QVERIFY(entry.identity.valid);
        QVERIFY(entry.identity == fileIdentity(entry.path));
    }
    // Together these two checks say that the end notice comes exactly once and that nothing
    // follows it.
    QCOMPARE(run.notices.last(), QString("End Signal"));
    QCOMPARE(run.notices.count("End Signal"), 1);
}

// The rows run once by digest and once by name with the same expected counts, so the notices must
// depend on the number of files and not on how they are compared.
void TestSearchEngine::noticeCounts_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<SearchSettings>("settings");
    QTest::addColumn<int>("stageNotices");

    for (bool digest : {true, false}) {
        const SearchSettings s = digest ? withDepth(true) : byName(true);
        const QString how = digest ? " by digest" : " by name";
        QTest::newRow(qPrintable("no file" + how)) << QStringList{"empty"} << "compAll" << s << 0;
        // This folder is never created. It must count as a folder without files, and the run still
        // sends its two progress notices and its end.
        QTest::newRow(qPrintable("missing folder" + how))
            << QStringList{"nowhere"} << "compAll" << s << 0;
        for (int n : {1, 7, 8, 16, 100})
            QTest::newRow(qPrintable(QString("%1 files").arg(n) + how))
                << QStringList{QString("unique%1").arg(n)} << "compAll" << s << stageNoticesFor(n);
        // 16 / (16 / 8 + 1) = 16 / 3 = 5, the same as for sixteen files compared among themselves.
        QTest::newRow(qPrintable("16 first-folder files, others empty" + how))
            << QStringList{"unique16", "empty"} << "compFirst" << s << 5;
        // There are sixteen files here as well, but none in the first folder to look for, so the
        // grouping sends no notice instead of 5.
        QTest::newRow(qPrintable("empty first folder" + how))
            << QStringList{"empty", "unique16"} << "compFirst" << s << 0;
        QTest::newRow(qPrintable("7 first-folder files" + how))
            << QStringList{"unique7", "unique100"} << "compFirst" << s << 7;
    }
}

void TestSearchEngine::noticeCounts()
{
    QFETCH(QStringList, folders);
    QFETCH(QString, mode);
    QFETCH(SearchSettings, settings);
    QFETCH(int, stageNotices);
    const SearchRun run = runSearch(paths(folders), mode, settings);
    QCOMPARE(run.notices, expectedNotices(stageNotices));
    // The results are checked only here, because a first-folder row can have real matches: unique7
    // and unique100 share their seven smallest files.
    if (mode == "compAll")
        QVERIFY(run.results.isEmpty());
}

// A mode counts only when it matches compAll or compFirst exactly, case included.
void TestSearchEngine::unknownModeStillEnds_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("wrong case") << "compall";
    QTest::newRow("empty") << "";
    QTest::newRow("other word") << "compSecond";
}

// The window waits for the end notice of every run it starts.
void TestSearchEngine::unknownModeStillEnds()
{
    QFETCH(QString, mode);
    const SearchRun run = runSearch(paths({"three"}), mode, withDepth(true));
    // Even a run without files sends two progress notices first; an unknown mode sends none. The
    // folder holds equal files, so the empty result comes from the mode and not from a lack of
    // matches.
    QCOMPARE(run.notices, QStringList{"End Signal"});
    QVERIFY(run.results.isEmpty());
}

// Paths that lead to one physical file must count as one file, whichever kind of link makes them
// and whichever comparison is used.
void TestSearchEngine::onePhysicalFileOnce_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<SearchSettings>("settings");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("hard link in another folder")
        << QStringList{"hard1", "hard2"} << withDepth(true) << QStringList();
    QTest::newRow("hard link, same name")
        << QStringList{"hard1", "hard2"} << byName(true) << QStringList();
    // soft/b.txt leads to soft/a.txt and is dropped, while soft/c.txt is a separate file with the
    // same bytes and must still be found.
    QTest::newRow("link to a file and a real copy")
        << QStringList{"soft"} << withDepth(true) << QStringList{"H soft/a.txt", "M soft/c.txt"};
    // linked1 is walked first, so y is collected by way of zlink. When linked2 itself comes up it
    // is a second path to the same folder, and no further member linked2/y may appear.
    QTest::newRow("linked folder reaching a searched folder")
        << QStringList{"linked1", "linked2"} << withDepth(true)
        << QStringList{"H linked1/x", "M linked1/zlink/y"};
}

void TestSearchEngine::onePhysicalFileOnce()
{
    QFETCH(QStringList, folders);
    QFETCH(SearchSettings, settings);
    QFETCH(QStringList, expected);
    // Only the row with a linked folder is skipped where links cannot be made.
    if (!symbolicLinksPossible() && folders.contains("linked1"))
        QSKIP(noSymbolicLinks());
    QCOMPARE(describe(root, runSearch(paths(folders), "compAll", settings).results), expected);
}

// With 7 pairs per folder, the 21 pairs fill exactly the three sub-folders s0, s1 and s2.
void TestSearchEngine::identitiesThatLie_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>(
        "perFolder"); // pairs in each of its sub-folders; 0: all in the folder itself

    // 21 pairs, each of a size of its own.
    QTest::newRow("one folder") << "liars1" << 0;
    // Folders reporting one identity, a link to a file and one to a folder:
    // the links are still second paths, known by where they lead.
    QTest::newRow("three folders and links") << "liars3" << 7;
}

// Where files of different size or time report one identity, identities are
// not trusted on that device: no file is taken for a second path of another,
// and no folder for another.
void TestSearchEngine::identitiesThatLie()
{
#ifndef Q_OS_LINUX
    QSKIP("identities can be made to lie only in the Linux listing");
#else
    QFETCH(QString, folder);
    QFETCH(int, perFolder);
    for (int i = 0; i < 21; ++i) {
        // Whole-number division puts pairs 0 to 6 in /s0, 7 to 13 in /s1 and 14 to 20 in /s2. The
        // test's link targets and folder times below name these three folders, so a different
        // perFolder needs different names there.
        const QString sub = perFolder == 0 ? QString() : QString("/s%1").arg(i / perFolder);
        // Pair i is i + 1 bytes of its own letter: one byte "a" up to 21 bytes "u". Files of
        // different pairs thus differ in size while claiming one identity, which is the
        // contradiction the search has to notice.
        const QByteArray content(i + 1, char('a' + i));
        write(QString("%1%2/p%3-1").arg(folder, sub).arg(i, 2, 10, QChar('0')), content);
        write(QString("%1%2/p%3-2").arg(folder, sub).arg(i, 2, 10, QChar('0')), content);
    }
    if (perFolder > 0) {
        // Both links lead to things that are collected anyway. Followed as if they were new, the
        // first would add one file and the second the fourteen of s2, and the count of 42 below
        // would fail.
        QVERIFY(QFile::link(path(folder + "/s0/p00-1"), path(folder + "/s1/link-to-file")));
        QVERIFY(QFile::link(path(folder + "/s2"), path(folder + "/s1/link-to-folder")));
        // Times of their own: made within one tick of the clock, folders
        // could share them.
        int minute = 0;
        // This must come after the last write and the links, because adding an entry to a folder
        // changes its modification time again.
        for (const QString &dir : {folder, folder + "/s0", folder + "/s1", folder + "/s2"}) {
            // UTIME_OMIT leaves the access time alone. The modification times are one minute
            // apart: 1600000060 for the folder itself, then 120, 180 and 240 seconds past
            // 1600000000 for s0, s1 and s2.
            const struct timespec times[2] = {{0, UTIME_OMIT}, {1600000000 + 60 * ++minute, 0}};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path(dir)).constData(), times, 0), 0);
        }
    }

    // Declared before the worker and alive to the end of the test, so the false inodes cover the
    // whole walk and the worker is destroyed first.
    const OneInodeForAll oneInode(path(folder));
    WorkerFind worker;
    worker.setSettings(withDepth(true));
    worker.setDirPaths({path(folder)});
    worker.start();
    worker.wait();
    // 21 pairs make 42 files. Fewer collected would mean that a file or folder was taken for a
    // second path of another, more that a link was followed as something new.
    QCOMPARE(worker.figures().filesCollected, qint64(42));
    QCOMPARE(worker.figures().groupsStored, qint64(21));
    QCOMPARE(worker.figures().filesStored, qint64(42));
    QCOMPARE(worker.figures().filesUnreadable, qint64(0));
#endif
}

// Files that vanish after the walk must drop out of their set without spoiling it for the rest.
// The engine is driven by hand because the files have to be removed between collect and
// findGroups.
void TestSearchEngine::unreadableAtDigestLeftOut()
{
    write("vanish/e1", "");
    write("vanish/e2", "");
    write("vanish/e3", "");
    write("vanish/s1", "sized");
    write("vanish/s2", "sized");
    write("vanish/s3", "sized");
    // "alone" is as long as "sized", so t1 is compared with the s files and must be kept apart
    // from them by content.
    write("vanish/t1", "alone");
    write("vanish/t2", "alone");

    std::atomic<bool> stop{false};
    SearchCounters counters;
    SearchEngine engine(withDepth(true), stop, &counters);
    QVERIFY(engine.collect({path("vanish")}));
    QCOMPARE(engine.files().count(), qsizetype(8));
    // Gone between the walk and the digest: no longer readable at all.
    for (const char *gone : {"vanish/e3", "vanish/s3", "vanish/t2"})
        QVERIFY(QFile::remove(path(gone)));
    // -1 stands for no first folder: every file is compared with every other.
    QVERIFY(engine.findGroups(-1));

    const QList<QStringList> sets = enginePaths(engine, root);
    // Turns a collection position into the set that holds it, by way of the path. An empty list
    // means the file is in no set.
    auto setOf = [&](qsizetype pos) {
        const QString path = relativeTo(root, {engine.files().pathAt(pos)}).first();
        for (const QStringList &set : sets) {
            if (set.contains(path))
                return set;
        }
        return QStringList();
    };
    // The eight files sit at positions 0 to 7 in name order, so 2, 5 and 7 are the removed ones.
    // Position 6 is t1, still readable but without its only partner. The empty file e3 must be
    // left out too, although it has no bytes to read.
    QCOMPARE(setOf(0), (QStringList{"vanish/e1", "vanish/e2"}));
    QVERIFY(setOf(2).isEmpty());
    QCOMPARE(setOf(3), (QStringList{"vanish/s1", "vanish/s2"}));
    QVERIFY(setOf(5).isEmpty());
    QVERIFY(setOf(6).isEmpty());
    QVERIFY(setOf(7).isEmpty());
}

void TestSearchEngine::degenerateComparison_data()
{
    QTest::addColumn<bool>("md5");
    QTest::addColumn<bool>("name");
    QTest::addColumn<QStringList>("expected");
    // Only a name search asked for alone compares names: a damaged set.conf
    // reads as neither flag set.
    QTest::newRow("both set: by content")
        << true << true << QStringList{"H degen1/x", "M degen2/y"};
    QTest::newRow("neither set: by content")
        << false << false << QStringList{"H degen1/x", "M degen2/y"};
    QTest::newRow("name alone: by name")
        << false << true << QStringList{"H degen1/same.txt", "M degen2/same.txt"};
}

void TestSearchEngine::degenerateComparison()
{
    QFETCH(bool, md5);
    QFETCH(bool, name);
    QFETCH(QStringList, expected);
    // Starts from settings for a search by content and then overwrites both flags, so that
    // combinations the helpers do not offer can be tested.
    SearchSettings settings = withDepth(true);
    settings.contrastMd5 = md5;
    settings.contrastName = name;
    QCOMPARE(
        describe(root, runSearch({path("degen1"), path("degen2")}, "compAll", settings).results),
        expected);
}

// Files of one size are first told apart by a sample of their edges, and only those whose samples
// agree are digested. The sample may rule files out but must not be taken as proof that they are
// equal.
void TestSearchEngine::samplesSplitOnlyUnequalFiles()
{
    // 100 KiB is above the 32 KiB from which piecesSplitFilesOfOneSize() counts a sample as well,
    // so these files are sampled.
    QByteArray base(100 * 1024, '\0');
    for (qsizetype i = 0; i < base.size(); ++i)
        base[i] = char(i * 7);
    QByteArray middle = base;
    middle[middle.size() / 2] = char(middle[middle.size() / 2] + 1);
    QByteArray last = base;
    last[last.size() - 1] = char(last[last.size() - 1] + 1);
    QByteArray firstByte = base;
    firstByte[0] = char(firstByte[0] + 1);
    write("decoys/a", base);
    write("decoys/b", middle);
    write("decoys/c", last);
    write("decoys/d", base);
    write("decoys/e", firstByte);

    WorkerFind worker;
    worker.setSettings(withDepth(true));
    worker.setDirPaths({path("decoys")});
    worker.start();
    worker.wait();
    QCOMPARE(describe(root, worker.resultsSnapshot()), (QStringList{"H decoys/a", "M decoys/d"}));
    // The middle-byte decoy needs the full digest; the edge decoys do not.
    QCOMPARE(worker.figures().filesDigested, qint64(3));
}

namespace {

// Equal in their first and last pieces, so that the sample cannot tell them
// apart: only the side-by-side comparison can.
QByteArray pieceContent(qint64 size, qint64 changedAt)
{
    // Left uninitialized because the loop sets every byte. The bytes depend on the position alone,
    // so equal arguments give equal files; the i / 4099 term keeps the pattern from simply
    // repeating every 256 bytes.
    QByteArray content(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        content[i] = char(i * 131 + i / 4099);
    // The XOR always changes the byte, since 0x5a is not zero. Files changed at two different
    // positions therefore differ from the plain content and from each other; -1 leaves the content
    // plain.
    if (changedAt >= 0)
        content[changedAt] = char(content[changedAt] ^ 0x5a);
    return content;
}

} // namespace

// Each row gives one change position per file, and files with the same position form a set. The
// positions sit at the edges of pieces and blocks, where a comparison off by one would go wrong.
void TestSearchEngine::piecesSplitFilesOfOneSize_data()
{
    const qint64 piece = ContentSplitter::pieceSize;
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QList<qint64>>(
        "changedAt"); // per file f0, f1, ...: -1 for the unchanged content
    QTest::addColumn<QList<QList<int>>>("sets");
    // Three whole pieces and a tail of 7 bytes. The change is the very first byte of the second
    // piece, so f2 agrees with the others for exactly one piece.
    QTest::newRow("unequal at the second piece")
        << 3 * piece + 7 << QList<qint64>{-1, -1, piece} << QList<QList<int>>{{0, 1}};
    QTest::newRow("two sets part at a later piece")
        << 3 * piece + 7 << QList<qint64>{-1, 2 * piece, -1, 2 * piece}
        << QList<QList<int>>{{0, 2}, {1, 3}};
    // Both changes fall in the second piece, one byte apart, so one step of the comparison has to
    // split six files three ways.
    QTest::newRow("three sets part at one piece")
        << 3 * piece + 7 << QList<qint64>{-1, piece + 1, piece + 2, -1, piece + 1, piece + 2}
        << QList<QList<int>>{{0, 3}, {1, 4}, {2, 5}};
    QTest::newRow("first byte of the last whole piece")
        << 2 * piece << QList<qint64>{piece, -1, -1} << QList<QList<int>>{{1, 2}};
    QTest::newRow("one piece") << piece << QList<qint64>{-1, piece / 2, -1}
                               << QList<QList<int>>{{0, 2}};
    QList<qint64> many;
    QList<int> even;
    QList<int> odd;
    // Eight files beyond the limit, half of them changed in the second piece. Both sets are larger
    // than one pair and hold files from either end of the list.
    for (int i = 0; i < int(ContentSplitter::maxOpenFiles) + 8; ++i) {
        many.append(i % 2 ? piece + 5 : -1);
        (i % 2 ? odd : even).append(i);
    }
    QTest::newRow("more files than are kept open")
        << 2 * piece + 1 << many << QList<QList<int>>{even, odd};
    // A few files no larger than a piece are compared whole, byte for byte.
    const qint64 block = SmallRunSplitter::firstBlock;
    for (const qint64 small : {qint64(20 * 1024), qint64(100 * 1024), piece}) {
        const QString kb = QString::number(small / 1024) + " KB";
        QTest::addRow("small run of %s: parting in the middle", qPrintable(kb))
            << small << QList<qint64>{-1, small / 2, -1} << QList<QList<int>>{{0, 2}};
        QTest::addRow("small run of %s: the two after the first equal", qPrintable(kb))
            << small << QList<qint64>{small / 2, small / 3, small / 3} << QList<QList<int>>{{1, 2}};
        // Positions block - 1 and block are the last byte of the first block and the first byte of
        // the next. f1 and f4 have no equal and must end up in no set, while the two pairs around
        // them survive.
        QTest::addRow("small run of %s: parting at either side of the first block", qPrintable(kb))
            << small << QList<qint64>{block - 1, -1, block, block - 1, small - 1, block}
            << QList<QList<int>>{{0, 3}, {2, 5}};
        QTest::addRow("small run of %s: the last byte", qPrintable(kb))
            << small << QList<qint64>{-1, small - 1, -1, small - 1}
            << QList<QList<int>>{{0, 2}, {1, 3}};
    }
    // The pattern -1, 7001, 7002 repeats, giving three contents in turn. The sets below are
    // written out for a maxFiles of eight, so they must be rewritten if that limit changes.
    QList<qint64> fullRun;
    QList<qint64> overRun;
    for (int i = 0; i < int(SmallRunSplitter::maxFiles); ++i)
        fullRun.append(i % 3 ? 7000 + i % 3 : -1);
    overRun = fullRun;
    // The ninth file, at position 8, has the content of files 1, 4 and 7 and joins their set.
    overRun.append(7001);
    QTest::newRow("the largest small run, three sets")
        << qint64(20 * 1024) << fullRun << QList<QList<int>>{{0, 3, 6}, {1, 4, 7}, {2, 5}};
    QTest::newRow("one file more than a small run, digested")
        << qint64(20 * 1024) << overRun << QList<QList<int>>{{0, 3, 6}, {1, 4, 7, 8}, {2, 5}};
    // Equal edges, pairs told apart only in the middle: every file is
    // compared with every other of its size, each read once.
    for (const qint64 small : {qint64(20 * 1024), qint64(100 * 1024)}) {
        QList<qint64> pairs;
        QList<QList<int>> pairSets;
        for (int i = 0; i < 40; ++i) {
            // i / 2 is the same for both files of a pair: files 2 and 3 change at small / 2 + 1,
            // files 38 and 39 at small / 2 + 19. The first pair stays plain. Forty files are also
            // well beyond a small run.
            pairs.append(i < 2 ? -1 : small / 2 + i / 2);
            if (i % 2 == 0)
                pairSets.append({i, i + 1});
        }
        QTest::addRow("pairs of %lld KB files with equal edges", small / 1024)
            << small << pairs << pairSets;
    }
}

void TestSearchEngine::piecesSplitFilesOfOneSize()
{
    QFETCH(qint64, size);
    QFETCH(QList<qint64>, changedAt);
    QFETCH(QList<QList<int>>, sets);
    // Named after the row, so the files of one row are not collected with those of another.
    const QString folder = QString("pieces/%1").arg(QTest::currentDataTag());
    // Two digits keep name order equal to number order for up to 100 files. Without the zero, f10
    // would come before f2 and the expected positions would be wrong.
    for (qsizetype i = 0; i < changedAt.size(); ++i)
        write(QString("%1/f%2").arg(folder).arg(i, 2, 10, QChar('0')),
              pieceContent(size, changedAt[i]));

    std::atomic<bool> stop{false};
    SearchCounters counters;
    SearchEngine engine(withDepth(true), stop, &counters);
    QVERIFY(engine.collect({path(folder)}));
    QCOMPARE(engine.files().count(), changedAt.size());
    QVERIFY(engine.findGroups(-1));
    QCOMPARE(sortedSets(engine.groups()), sets);
    // No byte is read twice: at most each file whole beside its sample, and
    // exactly that when every file is in a set.
    qsizetype inSets = 0;
    for (const QList<int> &set : sets)
        inSets += set.size();
    // Files above 32 KiB are sampled at both edges before they are compared, and those sample
    // bytes are counted in addition to the full read.
    const qint64 sample = size > 32 * 1024 ? 2 * ContentReader::edgeSampleSize : 0;
    const qint64 once = qint64(changedAt.size()) * (size + sample);
    // A file that ends up alone may be dropped before its end, so with such files the total is
    // only an upper bound. When each file is in a set, all have been read to the end and the total
    // must match exactly.
    if (inSets == changedAt.size())
        QCOMPARE(counters.bytesDigested.load(), once);
    else
        QVERIFY2(counters.bytesDigested.load() <= once,
                 qPrintable(QString::number(counters.bytesDigested.load())));
    QVERIFY(QDir(path(folder)).removeRecursively());
}

// Two large files that part early are read no further than the piece where
// they part.
void TestSearchEngine::unequalFileReadNoFurther()
{
    const qint64 piece = ContentSplitter::pieceSize;
    // Sixteen pieces leave a wide gap between stopping at the second piece, where b differs, and
    // reading to the end.
    const qint64 size = 16 * piece;
    write("parting/a", pieceContent(size, -1));
    write("parting/b", pieceContent(size, piece + 3));
    WorkerFind worker;
    worker.setSettings(withDepth(true));
    worker.setDirPaths({path("parting")});
    worker.start();
    worker.wait();
    QVERIFY(worker.resultsSnapshot().isEmpty());
    QCOMPARE(worker.figures().filesDigested, qint64(2));
    // For each of the two files, the first two pieces and a sample at either edge. Whole files
    // would come to 2 * 16 pieces.
    QVERIFY2(worker.figures().bytesDigested <= 2 * (2 * piece + 2 * ContentReader::edgeSampleSize),
             qPrintable(QString::number(worker.figures().bytesDigested)));
    QVERIFY(QDir(path("parting")).removeRecursively());
}

void TestSearchEngine::smallRunsAcrossTheFirstFolder_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QList<qint64>>(
        "first"); // per file of the first folder: where it differs, or -1
    QTest::addColumn<QList<qint64>>("others");
    QTest::addColumn<QList<QList<int>>>(
        "sets"); // positions: the first folder's files, then the others'
    for (const qint64 size : {qint64(20 * 1024), qint64(100 * 1024)}) {
        const QString kb = QString::number(size / 1024) + " KB";
        // Positions 0 to 2 are the first folder and 3 to 5 the other. The pairs {1, 2} and {4, 5}
        // are equal files too, but each lies on one side only and is dropped.
        QTest::addRow("%s: a pair on each side and one across", qPrintable(kb))
            << size << QList<qint64>{-1, 9000, 9000} << QList<qint64>{-1, 9001, 9001}
            << QList<QList<int>>{{0, 3}};
        // The first folder's pair is kept whole once a file from the other folder joins it,
        // whereas {2, 3}, equal but only in the other folder, is dropped.
        QTest::addRow("%s: the first folder's pair joined by another", qPrintable(kb))
            << size << QList<qint64>{9000, 9000} << QList<qint64>{-1, -1, 9000}
            << QList<QList<int>>{{0, 1, 4}};
        QTest::addRow("%s: nothing across", qPrintable(kb))
            << size << QList<qint64>{-1, -1} << QList<qint64>{9000, 9000} << QList<QList<int>>{};
    }
}

// In a first-folder comparison a set of equal files is kept only with files
// on both sides; every file of a set is recorded as it was compared.
void TestSearchEngine::smallRunsAcrossTheFirstFolder()
{
    QFETCH(qint64, size);
    QFETCH(QList<qint64>, first);
    QFETCH(QList<qint64>, others);
    QFETCH(QList<QList<int>>, sets);
    const QString folder = QString("firstruns/%1").arg(QTest::currentDataTag());
    for (qsizetype i = 0; i < first.size(); ++i)
        write(QString("%1/a/f%2").arg(folder).arg(i), pieceContent(size, first[i]));
    for (qsizetype i = 0; i < others.size(); ++i)
        write(QString("%1/b/f%2").arg(folder).arg(i), pieceContent(size, others[i]));

    std::atomic<bool> stop{false};
    SearchCounters counters;
    SearchEngine engine(withDepth(true), stop, &counters);
    QVERIFY(engine.collect({path(folder + "/a"), path(folder + "/b")}));
    // The end of the first folder is a position: files below it belong to that folder, and the
    // same number is what findGroups takes to tell the sides apart.
    QCOMPARE(engine.files().folderEnds.front(), first.size());
    QVERIFY(engine.findGroups(first.size()));
    QCOMPARE(sortedSets(engine.groups()), sets);
    for (const QList<int> &set : sets) {
        for (const int pos : set)
            QVERIFY(engine.unchangedSinceCompared(pos));
    }
    QCOMPARE(counters.filesUnreadable.load(), qint64(0));
    // The amount planned and the amount read must agree, including the files whose sets were
    // dropped for lying on one side.
    QCOMPARE(counters.bytesDigested.load(), counters.bytesToDigest.load());
    QVERIFY(QDir(path(folder)).removeRecursively());
}

void TestSearchEngine::largeFilesInStripes_data()
{
    // Files this large are compared in stripes of 64 MiB on several threads.
    const qint64 mib = qint64(1) << 20;
    QTest::addColumn<QList<qint64>>("changedAt"); // per file f0, f1, ...: -1 for none
    // The files of the first folder in a first-folder comparison, else -1.
    QTest::addColumn<int>("firstFolderEnd");
    QTest::addColumn<QList<QList<int>>>("sets");
    // Offset 64 MiB is the first byte of the second stripe; the next row uses the byte before it,
    // the last of the first stripe.
    QTest::newRow("parting at a stripe's first byte")
        << QList<qint64>{-1, 64 * mib, -1, 64 * mib} << -1 << QList<QList<int>>{{0, 2}, {1, 3}};
    QTest::newRow("parting at a stripe's last byte")
        << QList<qint64>{-1, 64 * mib - 1, -1} << -1 << QList<QList<int>>{{0, 2}};
    // 200 MiB lies in the fourth stripe, which runs from 192 to 256 MiB. f2 changes one byte
    // further on, so it agrees with the others in three stripes but belongs to no set.
    QTest::newRow("alike in all stripes but one")
        << QList<qint64>{-1, 200 * mib, 200 * mib + 1, -1, 200 * mib} << -1
        << QList<QList<int>>{{0, 3}, {1, 4}};
    QTest::newRow("no two alike") << QList<qint64>{-1, 100 * mib} << -1 << QList<QList<int>>{};
    // Each of the others is like the first folder's pair in all stripes but
    // one: only the pair is alike throughout.
    const QList<qint64> pairThroughout{-1, -1, 200 * mib, 10 * mib};
    QTest::newRow("a pair alike throughout") << pairThroughout << -1 << QList<QList<int>>{{0, 1}};
    // With the boundary at 2, f0 and f1 are both on the first folder's side, so the only set has
    // nobody on the other side and is dropped.
    QTest::newRow("the first folder's pair alone") << pairThroughout << 2 << QList<QList<int>>{};
}

void TestSearchEngine::largeFilesInStripes()
{
    QFETCH(QList<qint64>, changedAt);
    QFETCH(int, firstFolderEnd);
    QFETCH(QList<QList<int>>, sets);
    // Exactly four stripes of 64 MiB.
    const qint64 size = qint64(256) << 20;
    const QString folder = path(QString("stripes/%1").arg(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(folder));
    for (qsizetype i = 0; i < changedAt.size(); ++i) {
        // Sparse, with equal first and last bytes, so only the stripes tell them apart.
        QFile file(QString("%1/f%2").arg(folder).arg(i));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(size));
        QVERIFY(file.write("head") == 4);
        QVERIFY(file.seek(size - 4) && file.write("tail") == 4);
        // The untouched part of a resized file reads as zero bytes, so a single "x" is enough to
        // make a difference.
        if (changedAt[i] >= 0)
            QVERIFY(file.seek(changedAt[i]) && file.write("x") == 1);
    }
    std::atomic<bool> stop{false};
    SearchCounters counters;
    SearchEngine engine(withDepth(true), stop, &counters);
    QVERIFY(engine.collect({folder}));
    QCOMPARE(engine.files().count(), changedAt.size());
    // The boundary is a plain position, so one folder on disk can stand for both sides: the files
    // before it count as the first folder's.
    QVERIFY(engine.findGroups(firstFolderEnd));
    QCOMPARE(sortedSets(engine.groups()), sets);
    QVERIFY(QDir(folder).removeRecursively());
}

void TestSearchEngine::countersAfterSearch()
{
    WorkerFind byDigest;
    byDigest.setSettings(withDepth(true));
    byDigest.setDirPaths({path("three")});
    byDigest.start();
    byDigest.wait();
    QCOMPARE(byDigest.stage(), SearchStage::Finished);
    QCOMPARE(byDigest.figures().filesCollected, qint64(4));
    QCOMPARE(byDigest.figures().filesDigested, qint64(3)); // the unique size is never read
    QCOMPARE(byDigest.figures().groupsStored, qint64(1));
    QCOMPARE(byDigest.figures().filesStored, qint64(3));
    // Two of the three equal files are surplus, at four bytes each: 2 * 4 = 8.
    QCOMPARE(byDigest.figures().duplicateBytesStored, qint64(8));
    // Three files of four bytes have to be read, 12 in all; the check leaves room for more.
    QVERIFY(byDigest.figures().bytesDigested >= 12);
    QVERIFY(byDigest.figures().bytesToDigest >= 12);

    WorkerFind names;
    names.setSettings(byName(true));
    names.setDirPaths({path("names1"), path("names2")});
    names.start();
    names.wait();
    QCOMPARE(names.figures().filesCollected, qint64(4));
    // A search by name must not open the files at all.
    QCOMPARE(names.figures().filesDigested, qint64(0));
    QCOMPARE(names.figures().bytesDigested, qint64(0));
    QCOMPARE(names.figures().groupsStored, qint64(1));

    // A size that occurs only among the other folders is never read.
    write("sizes1/a", "12345");
    write("sizes2/b", "abcd");
    write("sizes2/c", "abcd");
    WorkerFind first;
    first.setSettings(withDepth(true));
    first.setMode("compFirst");
    first.setDirPaths({path("sizes1"), path("sizes2")});
    first.start();
    first.wait();
    QCOMPARE(first.figures().filesCollected, qint64(3));
    QCOMPARE(first.figures().bytesDigested, qint64(0));
    QVERIFY(first.resultsSnapshot().isEmpty());
}

// Notices are counted from 0: the start notice is 0 and the first grouping pass is 1. The count
// expected is the notices up to the stop and one closing progress notice, so a stop at 1 gives 3.
void TestSearchEngine::stopBeforeAndDuringGrouping_data()
{
    QTest::addColumn<int>("stopAtNotice"); // -1: before the start
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("progressCount");
    QTest::newRow("before the start") << -1 << QStringList() << 2;
    QTest::newRow("at the start notice") << 0 << QStringList() << 2;
    // Four files: a notice at every pass, before the pass is handled.
    QTest::newRow("at the first pass") << 1 << QStringList() << 3;
    // The first pass has been handled by the time the second is announced, so its set stays in the
    // results although the run was stopped.
    QTest::newRow("at the second pass")
        << 2 << QStringList{"H three/a", "M three/c", "M three/b"} << 4;
}

void TestSearchEngine::stopBeforeAndDuringGrouping()
{
    QFETCH(int, stopAtNotice);
    QFETCH(QStringList, expected);
    QFETCH(int, progressCount);

    SearchRun run;
    // A callback of runSearch acts only once a notice has come, so a stop before the start needs a
    // worker of its own.
    if (stopAtNotice < 0) {
        WorkerFind worker;
        worker.setSettings(withDepth(true));
        worker.setDirPaths({path("three")});
        // Raised before start(), so this also checks that starting does not clear the flag.
        worker.setStopFlag();
        // Attached before start(), or the first notices could be missed.
        const NoticeLog log(&worker);
        worker.start();
        worker.wait();
        QCOMPARE(worker.figures().filesCollected, qint64(0));
        QCOMPARE(log.faults(), QString());
        run.results = worker.resultsSnapshot();
        run.notices = log.notices();
    } else {
        run = runSearch({path("three")}, "compAll", withDepth(true),
                        [&](WorkerFind *worker, int index) {
                            if (index == stopAtNotice)
                                worker->setStopFlag();
                        });
    }
    QCOMPARE(describe(root, run.results), expected);
    QCOMPARE(run.notices, expectedNotices(progressCount - 2));
}

// Checks that a stop takes effect in the middle of reading, not just between files. A second
// thread raises it, because no notice marks that moment.
void TestSearchEngine::stopDuringDigest()
{
    // Two equal sparse files: reading them whole would take many seconds.
    const qint64 size = Q_INT64_C(3) * 1024 * 1024 * 1024;
    for (const char *name : {"bigpair/one", "bigpair/two"}) {
        QVERIFY(writeFile(path(name), QByteArray()));
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(size));
    }
    WorkerFind worker;
    worker.setSettings(withDepth(true));
    worker.setDirPaths({path("bigpair")});
    const NoticeLog log(&worker);
    // Lets the watcher finish if the search ends before it ever sees the digest under way;
    // otherwise join() would wait forever.
    std::atomic<bool> done{false};
    std::thread watcher([&] {
        while (!done.load()) {
            // Waits for the first bytes to be counted as well as for the stage, so the stop falls
            // within the reading and not just before it.
            if (worker.stage() == SearchStage::Digesting && worker.figures().bytesDigested > 0) {
                worker.setStopFlag();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    worker.start();
    worker.wait();
    done = true;
    // Joined before the first check: a failing check returns at once, and destroying a thread that
    // is still joinable ends the program.
    watcher.join();
    QVERIFY(worker.stopRequested());
    // Fewer bytes than the two files hold, 6 GiB, shows that the reading was cut short.
    QVERIFY(worker.figures().bytesDigested < 2 * size);
    QVERIFY(worker.resultsSnapshot().isEmpty());
    QCOMPARE(log.faults(), QString());
    // Stopped before the first grouping pass, so only the two fixed progress notices and the end
    // remain.
    QCOMPARE(log.notices(), expectedNotices(0));
    QFile::remove(path("bigpair/one"));
    QFile::remove(path("bigpair/two"));
}

// With the flag already up, both the walk over folders and the listing of one folder must return
// false and hand back nothing, even though the folder holds a hundred files.
void TestSearchEngine::stopDuringWalk()
{
    std::atomic<bool> stop{true};
    SearchCounters counters;
    CollectedFiles files;
    QVERIFY(!walkFolders({path("unique100")}, makeWalkFilter(plainSettings()), 2, stop, &counters,
                         &files));
    QCOMPARE(files.count(), qsizetype(0));

    // The listing is checked on its own because the walk could have stopped before listing
    // anything.
    FolderListing listing;
    QVERIFY(!listFolder(QFile::encodeName(path("unique100")),
                        ListingRules(makeWalkFilter(plainSettings())), stop, &listing));
    QVERIFY(listing.files.empty());
}

// Provides a main() without a GUI application, so the tests run without a display. The moc output
// has to be included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestSearchEngine)
#include "tst_searchengine.moc"
