/*
 * Checks which files a folder walk finds and in which order, on real trees built below allRoot.
 * Most tests take collectFiles as the reference, hold it against a written list or the toolkit's
 * own listing, and then require the search engine to return the same paths in the same order.
 * Items count as just created by SearchClock, so the tests shift that clock instead of waiting,
 * and cleanup sets it back after each test row. The large and shapes trees are built on first use
 * and shared; portableListingAgrees also reuses trees left by earlier tests.
 */
#include "folderscan.h"
#include "filesystemfixtures.h"
#include "folderwalk.h"
#include "nameorder.h"
#include "searchclock.h"
#include "searchcounters.h"
#include "searchengine.h"
#include "searchfixtures.h"
#include "testsandbox.h"
#include "unopenedfiles.h"
#include "walkfilter.h"
#include "workerfind.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtTest>

#include <memory>

#include <algorithm>
#include <type_traits>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {

// Fixtures are made at the start of the program; looking at them as if ten
// seconds had passed makes none of them transient.
constexpr qint64 agedOffset = 10000;

// For comparisons where the order does not matter. The list is taken by value, so the caller's own
// order stays as it was.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

#ifdef Q_OS_UNIX
// Takes the name as raw bytes, so it can make files whose names are not valid UTF-8. The folder
// must already exist; false means the file could not be opened or written.
bool makeRawFile(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    // The result is kept so that the descriptor is closed whether or not the write worked.
    const bool ok = ::write(fd, "x", 1) == 1;
    ::close(fd);
    return ok;
}
#endif

// The value is of use only where the file system records birth times; transientItems checks that
// it is above 0 before computing with it.
qint64 birthMsecs(const QString &path)
{
    return QFileInfo(path).birthTime().toMSecsSinceEpoch();
}

// The files and folders the engine's walk left out as just created.
qint64 justCreatedCount(const QString &folder)
{
    // Stays false throughout, so the walk is not cut short and the counter covers the whole
    // folder.
    std::atomic<bool> stop{false};
    SearchCounters counters;
    SearchEngine engine(plainSettings(), stop, &counters);
    // A failed walk gives -1, which cannot be mistaken for a count of 0.
    return engine.collect({folder}) ? counters.itemsJustCreated.load() : -1;
}

} // namespace

class TestFolderWalk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // QtTest calls this after each row of a table as well as after each plain test, even when the
    // row has failed.
    void cleanup();
    void cleanupTestCase();

    void filters_data();
    void filters();
    void walkOrder();
    void topFolder();
    void transientItems_data();
    void transientItems();
    void transientWithoutBirthTime_data();
    void transientWithoutBirthTime();
    void linkCycles();
    void specialFilesNeverOpened();
    void unreadableLeftOut();
    void awkwardNames();
    void undecodableNameNotMistaken();
    void overlongPaths();
    void portableListingAgrees_data();
    void portableListingAgrees();
    void largeFolderInToolkitOrder_data();
    void largeFolderInToolkitOrder();
    void nameOrderHoldsOnlyAReference();

private:
    QString largeFolder();
    QString shapesFolder();

    QString filtersRoot;
    // Empty until largeFolder has built the whole tree; a half-made one is not remembered.
    QString largeRoot;
    QString shapesRoot;
    // The innermost folder of the deep chain in shapes. Set by shapesFolder, so it is valid only
    // once that has returned a path.
    QString deepShapes;
    QString allRoot;
    std::unique_ptr<TestSandbox> sandbox;
};

void TestFolderWalk::initTestCase()
{
    sandbox = std::make_unique<TestSandbox>();
    allRoot = sandbox->makeFolder("trees");
    filtersRoot = allRoot + "/filters";
    const QStringList files = {"a.jpg",
                               "b.JPG",
                               "c.Png",
                               "d.gif",
                               "README",
                               "x.tmp",
                               "y.TMP",
                               "z.lnk",
                               "archive.tar.gz",
                               ".hidden.txt",
                               ".hiddendir/h.txt",
                               "sub/s.txt",
                               "sub/deeper/t.jpg"};
    for (const QString &name : files)
        QVERIFY(writeFile(filtersRoot + "/" + name, name.toUtf8()));
#ifdef Q_OS_WIN
    // A .lnk there is a shortcut, which the toolkit follows as a link; one
    // that leads nowhere is not listed at all.
    QVERIFY(QFile::remove(filtersRoot + "/z.lnk"));
    // The second argument names the shortcut and the first its target. README exists, so the
    // shortcut leads somewhere and is listed.
    QVERIFY(QFile::link(filtersRoot + "/README", filtersRoot + "/z.lnk"));
#endif
    // Without the shift the files just written would count as newly created and the walks would
    // leave them out.
    SearchClock::setOffsetMsecs(agedOffset);
}

void TestFolderWalk::cleanupTestCase()
{
    // The shapes tree keeps its locked file until the end. The locks are lifted here, while the
    // sandbox still exists, as it is destroyed with the test object afterwards.
    releaseReadLocks();
}

void TestFolderWalk::cleanup()
{
    // transientItems and the "shapes just made" row move the clock; left there, it would change
    // what later tests see as new.
    SearchClock::setOffsetMsecs(agedOffset);
}

void TestFolderWalk::filters_data()
{
    QTest::addColumn<SearchSettings>("settings");
    QTest::addColumn<QStringList>("expected");

    // These are the same thirteen files that initTestCase makes, hidden ones included, so a file
    // that disappears unexpectedly shows in the unfiltered row.
    const QStringList all = {
        ".hidden.txt", ".hiddendir/h.txt", "README",    "a.jpg", "archive.tar.gz", "b.JPG", "c.Png",
        "d.gif",       "sub/deeper/t.jpg", "sub/s.txt", "x.tmp", "y.TMP",          "z.lnk"};
    // Starts from a fresh copy of the full list on each call, so the rows do not affect one
    // another.
    auto without = [&](const QStringList &gone) {
        QStringList list = all;
        for (const QString &g : gone)
            list.removeAll(g);
        return list;
    };

    SearchSettings s = plainSettings();
    QTest::newRow("nothing excluded") << s << all;

    // Default settings differ from plainSettings: they leave out hidden items and shortcuts. A
    // hidden folder takes its files with it, though h.txt itself is not hidden.
    QTest::newRow("defaults: hidden and shortcuts out")
        << SearchSettings() << without({".hidden.txt", ".hiddendir/h.txt", "z.lnk"});

    s = plainSettings();
    s.admitEnable = true;
    // Surplus blanks are ignored and letter case does not count, so JPG also admits a.jpg and png
    // admits c.Png.
    s.admitExt = "  JPG   png ";
    QTest::newRow("include-only, any case")
        << s << QStringList{"a.jpg", "b.JPG", "c.Png", "sub/deeper/t.jpg"};

    s = plainSettings();
    s.admitEnable = true;
    // A list of blanks admits everything, and the include-only mode still switches the exclusions
    // off: the .tmp files and the shortcut stay.
    s.admitExt = "   ";
    s.excludeEnable = true;
    s.excludeLnk = true;
    s.excludeExt = "tmp";
    QTest::newRow("blank include-only list ignores exclusions") << s << all;

    s = plainSettings();
    s.admitEnable = true;
    s.admitExt = "lnk";
    // The include-only list wins over the shortcut exclusion, so z.lnk is found although
    // excludeLnk is set.
    s.excludeLnk = true;
    QTest::newRow("include-only shortcuts") << s << QStringList{"z.lnk"};

    s = plainSettings();
    // The exclusion switch is not touched here, so this row relies on plainSettings leaving it on;
    // the next row turns it off.
    s.excludeExt = "tmp";
    s.excludeLnk = true;
    QTest::newRow("excluded list and shortcuts") << s << without({"x.tmp", "y.TMP", "z.lnk"});

    s = plainSettings();
    s.excludeEnable = false;
    s.excludeLnk = true;
    QTest::newRow("shortcut choice needs exclusions on") << s << all;

    s = plainSettings();
    s.excludeEnable = false;
    // Leaving out hidden items works even with the exclusion switch off, unlike the choice for
    // shortcuts above.
    s.excludeHide = true;
    QTest::newRow("hidden files and folders") << s << without({".hidden.txt", ".hiddendir/h.txt"});

    s = plainSettings();
    s.excludeSub = true;
    QTest::newRow("no sub-folders")
        << s << without({".hiddendir/h.txt", "sub/s.txt", "sub/deeper/t.jpg"});

    s = plainSettings();
    // Only what follows the last dot is the extension: archive.tar.gz counts as gz, and the tar
    // entry in the next row leaves it alone.
    s.excludeExt = "gz";
    QTest::newRow("last suffix only: gz") << s << without({"archive.tar.gz"});

    s = plainSettings();
    s.excludeExt = "tar";
    QTest::newRow("last suffix only: tar") << s << all;

    // Many thousands of extensions, one of them not ASCII.
    QStringList many;
    // Makes e0 to e49999, none of which fits a file in the tree. Only TMP and gif, added at the
    // end, decide the result, so the list must be searched to its end.
    for (int i = 0; i < 50000; ++i)
        many.append(QString("e%1").arg(i));
    many << "TMP" << QString::fromUtf8("\xc3\xa9t\xc3\xa9") << "gif";
    s = plainSettings();
    s.excludeExt = many.join(' ');
    QTest::newRow("a long excluded list") << s << without({"x.tmp", "y.TMP", "d.gif"});
    s = plainSettings();
    s.admitEnable = true;
    s.admitExt = many.join(' ');
    QTest::newRow("a long include-only list") << s << QStringList{"d.gif", "x.tmp", "y.TMP"};

    s = plainSettings();
    s.excludeExt = "bashrc hidden.txt txt";
    QTest::newRow("leading dot is no suffix boundary")
        << s << without({".hidden.txt", ".hiddendir/h.txt", "sub/s.txt"});
}

void TestFolderWalk::filters()
{
    QFETCH(SearchSettings, settings);
    QFETCH(QStringList, expected);

    const QStringList reference = collectFiles(filtersRoot, makeWalkFilter(settings));
    // Which files are found is compared sorted. The order is covered by walkOrder and, in the next
    // check, by the engine having to match the reference as it stands.
    QCOMPARE(sorted(relativeTo(filtersRoot, reference)), sorted(expected));
    QCOMPARE(engineCollect({filtersRoot}, settings), reference);
}

void TestFolderWalk::walkOrder()
{
    const QString top = allRoot + "/order";
    for (const QString &name : QStringList{"b", "a", "s/c", "s/t/d", "s/u/e", "s/t/v/f"})
        QVERIFY(writeFile(top + "/" + name, QByteArray(name.toUtf8()).repeated(3)));
    const WalkFilter filter = makeWalkFilter(plainSettings());

    // The folder's own files in listing order, then each sub-folder's own
    // files before those below it, siblings in listing order.
    QStringList expected;
    // The order of siblings is asked from the toolkit rather than written down, so the test
    // follows its rule for comparing names.
    const QStringList topFiles = QDir(top).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : topFiles)
        expected.append(top + "/" + name);
    expected.append(top + "/s/c");
    QStringList below;
    const QStringList subs =
        QDir(top + "/s")
            .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString &sub : subs) {
        // Folder t brings its own file d first and then v/f from below. The whole expected order
        // is a, b, s/c, s/t/d, s/t/v/f, s/u/e.
        if (sub == "t")
            below << top + "/s/t/d" << top + "/s/t/v/f";
        else
            below << top + "/s/u/e";
    }
    expected.append(below);

    QCOMPARE(collectFiles(top, filter), expected);
    QCOMPARE(engineCollect({top}, plainSettings()), expected);
    // The four are s, s/t, s/u and s/t/v; the folder the walk starts from is not among them.
    QCOMPARE(collectSubFolders(top, filter).size(), 4);
}

void TestFolderWalk::topFolder()
{
    SearchSettings settings = plainSettings();
    settings.excludeHide = true;
    const WalkFilter filter = makeWalkFilter(settings);

    // A starting folder that does not exist gives an empty list, just as an empty folder would.
    QVERIFY(collectFiles(allRoot + "/missing", filter).isEmpty());
    QVERIFY(engineCollect({allRoot + "/missing"}, settings).isEmpty());

    const QString hidden = allRoot + "/.hiddentop";
    QVERIFY(writeFile(hidden + "/kept.txt", "k"));
    QVERIFY(writeFile(hidden + "/.sub/gone.txt", "g"));
    // The hidden rule applies to what lies below the starting folder, not to that folder: kept.txt
    // is found, while .sub is left out with its file.
    QCOMPARE(collectFiles(hidden, filter), QStringList{hidden + "/kept.txt"});
    QCOMPARE(engineCollect({hidden}, settings), QStringList{hidden + "/kept.txt"});

    // A file given as the folder lists nothing.
    QVERIFY(collectFiles(hidden + "/kept.txt", filter).isEmpty());
    QVERIFY(engineCollect({hidden + "/kept.txt"}, settings).isEmpty());
}

void TestFolderWalk::transientItems_data()
{
    QTest::addColumn<qint64>("age");
    QTest::addColumn<bool>("kept");
    // Ages are in milliseconds and negative ones lie in the future. Items born less than two
    // seconds ago, or slightly ahead of the clock, are left out as possibly still being written.
    QTest::newRow("born 1.5 s ago") << qint64(1500) << false;
    QTest::newRow("born 2 s ago") << qint64(2000) << true;
    QTest::newRow("born 5 s ago") << qint64(5000) << true;
    QTest::newRow("born 1 s in the future") << qint64(-1000) << false;
    // Further ahead than that, the clock was wrong: nothing is being written.
    QTest::newRow("born 3 s in the future") << qint64(-3000) << true;
    // The LL suffix makes the product 64 bits wide; a hundred years in milliseconds is far too
    // much for a 32-bit int.
    QTest::newRow("born years in the future") << qint64(-100LL * 365 * 24 * 3600 * 1000) << true;
}

void TestFolderWalk::transientItems()
{
    QFETCH(qint64, age);
    QFETCH(bool, kept);

    // Each row gets a folder of its own, since the files have to be born during the row.
    const QString top =
        sandbox->makeFolder(QString("flash-%1").arg(QTest::currentDataTag()).replace(' ', '_'));
    QVERIFY(writeFile(top + "/new.txt", "n"));
    QVERIFY(writeFile(top + "/newdir/inside.txt", "i"));
    const QList<qint64> births = {birthMsecs(top + "/new.txt"), birthMsecs(top + "/newdir"),
                                  birthMsecs(top + "/newdir/inside.txt")};
    // Fails on a file system without birth times, where the clock could not be set relative to
    // them.
    QVERIFY(*std::min_element(births.begin(), births.end()) > 0);
    // Kept items must be at least age old, left-out ones younger than it.
    const qint64 reference = kept ? *std::max_element(births.begin(), births.end())
                                  : *std::min_element(births.begin(), births.end());
    // Sets the search clock to reference plus age. With births at 100, 103 and 105 and a kept age
    // of 2000 it starts at 2105, so the items are 2005, 2002 and 2000 old. For a left-out age of
    // 1500 it starts at 1600, giving 1500, 1497 and 1495.
    SearchClock::setOffsetMsecs(reference + age - QDateTime::currentMSecsSinceEpoch());

    QCOMPARE(isFlashFile(top + "/new.txt"), !kept);
    QCOMPARE(isFlashFolder(top + "/newdir"), !kept);
    // Already in sorted order, as the dot in new.txt sorts before the d in newdir.
    const QStringList expected =
        kept ? QStringList{top + "/new.txt", top + "/newdir/inside.txt"} : QStringList();
    QCOMPARE(sorted(collectFiles(top, makeWalkFilter(plainSettings()))), expected);
    QCOMPARE(sorted(engineCollect({top}, plainSettings())), expected);
    // The file and the folder, not what the folder holds, which is never seen.
    QCOMPARE(justCreatedCount(top), kept ? qint64(0) : qint64(2));
}

// Where no birth time is recorded, the modification time stands in for files
// only, and only looking back.
void TestFolderWalk::transientWithoutBirthTime_data()
{
    QTest::addColumn<bool>("isFolder");
    QTest::addColumn<bool>("hasBirth");
    QTest::addColumn<qint64>("birthAge"); // milliseconds before now
    QTest::addColumn<qint64>("modifiedAge");
    QTest::addColumn<bool>("flash");
    const qint64 hour = 3600 * 1000;
    // Without a birth time the birthAge cell must be ignored: it is 0 in the next row too, and
    // there the file is not new.
    QTest::newRow("file, no birth, modified 1.5 s ago")
        << false << false << qint64(0) << qint64(1500) << true;
    QTest::newRow("file, no birth, modified 5 s ago")
        << false << false << qint64(0) << qint64(5000) << false;
    QTest::newRow("file, no birth, modified in the future")
        << false << false << qint64(0) << -hour << false;
    // A folder's modification time changes whenever an entry is added or removed, so a recent one
    // says nothing about when the folder was made.
    QTest::newRow("folder, no birth, just modified")
        << true << false << qint64(0) << qint64(100) << false;
    QTest::newRow("folder, no birth, modified in the future")
        << true << false << qint64(0) << -hour << false;
    QTest::newRow("file born an hour in the future")
        << false << true << -hour << qint64(5000) << false;
    // Up to two seconds ahead still counts as new; the next row, at 2.1 seconds, is past that
    // limit.
    QTest::newRow("file born 2 s in the future")
        << false << true << qint64(-2000) << qint64(5000) << true;
    QTest::newRow("file born 2.1 s in the future")
        << false << true << qint64(-2100) << qint64(5000) << false;
    QTest::newRow("folder born 1 s in the future")
        << true << true << qint64(-1000) << qint64(5000) << true;
    QTest::newRow("folder born 3 s in the future")
        << true << true << qint64(-3000) << qint64(5000) << false;
    QTest::newRow("folder born 1.5 s ago") << true << true << qint64(1500) << qint64(5000) << true;
    // A recorded birth time decides alone: an old file that has just been edited is still
    // searched.
    QTest::newRow("file born long ago, just modified")
        << false << true << hour << qint64(100) << false;
}

void TestFolderWalk::transientWithoutBirthTime()
{
    QFETCH(bool, isFolder);
    QFETCH(bool, hasBirth);
    QFETCH(qint64, birthAge);
    QFETCH(qint64, modifiedAge);
    QFETCH(bool, flash);
    const qint64 now = SearchClock::nowMsecs();
    // The function is not given now, so it judges by a slightly later moment. That only makes
    // items older, and the 2.1 second row has 100 milliseconds to spare.
    QCOMPARE(isFlashEntry(isFolder, hasBirth, now - birthAge, now - modifiedAge), flash);
}

void TestFolderWalk::linkCycles()
{
#ifdef Q_OS_WIN
    // Ends the test here on Windows, so the cycle folder is not made and the rows of
    // portableListingAgrees that use it are skipped there.
    QSKIP("QFile::link makes .lnk shortcuts on Windows, plain files to the walk; folder links "
          "(junctions, "
          "symbolic links) cannot be made under wine");
#endif
    const QString top = allRoot + "/cycle";
    const QString outside = allRoot + "/outside";
    QVERIFY(writeFile(top + "/a.txt", "a"));
    QVERIFY(writeFile(top + "/sub/b.txt", "b"));
    QVERIFY(writeFile(outside + "/o.txt", "o"));
    // A link from sub back to its own parent: followed without a record of folders visited, it
    // would lead round for ever.
    QVERIFY(QFile::link(top, top + "/sub/up"));
    QVERIFY(QFile::link(top + "/sub", top + "/twin1"));
    QVERIFY(QFile::link(top + "/sub", top + "/twin2"));
    QVERIFY(QFile::link(outside, top + "/away"));
    // Makes a second cycle that passes through a folder outside the tree.
    QVERIFY(QFile::link(top, outside + "/back"));

    const WalkFilter filter = makeWalkFilter(plainSettings());
    const QStringList reference = collectFiles(top, filter);
    QStringList names;
    for (const QString &path : reference)
        names.append(QFileInfo(path).fileName());
    // Only names are compared, because sub can be reached as sub, twin1 or twin2 and this test
    // leaves open which path is taken. A file reached twice would appear twice.
    QCOMPARE(sorted(names), (QStringList{"a.txt", "b.txt", "o.txt"}));
    // One of the three paths to sub, and the outside folder without its link back.
    QCOMPARE(collectSubFolders(top, filter).size(), 2);
    QCOMPARE(engineCollect({top}, plainSettings()), reference);
    // A second searched folder already reached through a link adds nothing.
    QCOMPARE(engineCollect({top, outside}, plainSettings()), reference);
}

void TestFolderWalk::specialFilesNeverOpened()
{
#ifndef Q_OS_UNIX
    QSKIP("the Windows file system holds no pipes, sockets or symbolic links made without "
          "privileges");
#else
    const QString top = allRoot + "/special";
    QVERIFY(writeFile(top + "/plain.txt", "p"));
    QCOMPARE(::mkfifo(QFile::encodeName(top + "/pipe").constData(), 0644), 0);
    // A link to a pipe must be judged by its target; followed and opened, it would block just like
    // the pipe.
    QVERIFY(QFile::link(top + "/pipe", top + "/pipelink"));
    QVERIFY(QFile::link(top + "/nowhere", top + "/dangling"));
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(sock >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray sockPath = QFile::encodeName(top + "/sock");
    // The address holds the path in a small fixed array and needs room for the ending zero, so a
    // sandbox with a very long path fails here instead of overrunning it.
    QVERIFY(size_t(sockPath.size()) < sizeof address.sun_path);
    qstrcpy(address.sun_path, sockPath.constData());
    // Binding is what creates the socket's entry in the folder. The entry outlives the descriptor,
    // so portableListingAgrees still finds it in special.
    QCOMPARE(::bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);

    // Opening the pipe for reading would block this test for good.
    const QStringList expected = {top + "/plain.txt"};
    QCOMPARE(collectFiles(top, makeWalkFilter(plainSettings())), expected);
    QCOMPARE(engineCollect({top}, plainSettings()), expected);
    ::close(sock);
#endif
}

void TestFolderWalk::unreadableLeftOut()
{
    const QString top = allRoot + "/perm";
    QVERIFY(writeFile(top + "/ok.txt", "ok"));
    QVERIFY(writeFile(top + "/locked.txt", "locked"));
    QVERIFY(writeFile(top + "/closed/inside.txt", "inside"));
    openUpForOthers(sandbox->root(), top);
    QVERIFY(lockAgainstReading(top + "/locked.txt"));
    // A closed folder is left out together with its content, even though inside.txt itself is not
    // locked.
    QVERIFY(lockAgainstReading(top + "/closed"));

    const QStringList expected = {top + "/ok.txt"};
    {
        // The block ends the scope before the permissions are restored, which again needs the
        // test's own rights.
        UnprivilegedScope unprivileged;
        // Makes sure the lock really works for this user; otherwise the walks below would be
        // checked against nothing.
        QVERIFY(isUnreadable(top + "/locked.txt"));
        QVERIFY(!isUnreadable(top + "/ok.txt"));
        QCOMPARE(collectFiles(top, makeWalkFilter(plainSettings())), expected);
        QCOMPARE(engineCollect({top}, plainSettings()), expected);
    }
    // Without its owner's rights the folder could be neither listed nor emptied, and the sandbox
    // could not be cleared.
    QFile::setPermissions(top + "/closed",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    releaseReadLocks();
}

void TestFolderWalk::awkwardNames()
{
    const QString top = allRoot + "/awkward";
    // The first name has 255 characters, the usual limit for one name. The second starts like the
    // parent entry ".." but is an ordinary file.
    QStringList names = {QString(251, 'n') + ".txt", "..dots", QString::fromUtf8("中文名.TXT"),
                         QString::fromUtf8("ünï €.txt"), QString::fromUtf8("😀 𝔘.txt")};
#ifdef Q_OS_UNIX
    // Windows takes no control characters in names and drops trailing spaces.
    names << "line\nbreak.txt"
          << "trailing space ";
#endif
    for (const QString &name : names)
        QVERIFY(writeFile(top + "/" + name, name.toUtf8()));
    if (undecodableNamesPossible())
        QVERIFY(makeUndecodableFile(top, "bad", ".txt"));
#ifdef Q_OS_UNIX
    const QByteArray base = QFile::encodeName(top);
    // The byte 0xFE does not occur in valid UTF-8. The folder has no usable name, so it is not
    // entered and its inside.txt is not among the expected files.
    QCOMPARE(::mkdir(base + "/dir\xfe", 0755), 0);
    QVERIFY(makeRawFile(base + "/dir\xfe/inside.txt"));
#endif

    QStringList expected;
    for (const QString &name : names)
        expected.append(top + "/" + name);
    // The undecodable file and folder are missing from the expected list on purpose: a path that
    // cannot be turned back into the same bytes could not be opened later.
    const QStringList reference = collectFiles(top, makeWalkFilter(plainSettings()));
    QCOMPARE(sorted(reference), sorted(expected));
    QCOMPARE(engineCollect({top}, plainSettings()), reference);
    // The sandbox's own clean-up cannot name undecodable entries.
#ifdef Q_OS_UNIX
    removeTreeAt(AT_FDCWD, QFile::encodeName(top).constData());
#else
    removeUndecodableFile(top, "bad", ".txt");
#endif
}

void TestFolderWalk::undecodableNameNotMistaken()
{
    // The toolkit decodes the invalid byte to U+FFFD, the very name of the
    // second file: that file must be listed once, never for the first.
    if (!undecodableNamesPossible())
        QSKIP("this file system takes no name without a UTF-8 form (wine: no lone surrogates)");
    const QString top = allRoot + "/lookalike";
    QVERIFY(QDir().mkpath(top));
    QVERIFY(makeUndecodableFile(top, "bad", ".txt"));
    // The three bytes are the UTF-8 form of U+FFFD, so this file's name is valid and equals what
    // the toolkit makes of the other one.
    QVERIFY(writeFile(top + QString::fromUtf8("/bad\xef\xbf\xbd.txt"), "x"));
    QCOMPARE(engineCollect({top}, plainSettings()),
             QStringList{top + QString::fromUtf8("/bad\xef\xbf\xbd.txt")});
    removeUndecodableFile(top, "bad", ".txt");
}

#ifdef Q_OS_WIN
// Past MAX_PATH (260 characters) paths are reached through their \\?\ form,
// by the walk and by the reads of the comparison.
void TestFolderWalk::overlongPaths()
{
    const QString top = allRoot + "/deep";
    QString path = top;
    QStringList expected;
    for (int depth = 0; depth < 6; ++depth) {
        // Each level adds 101 characters, so the sixth file lies 505 characters deeper than the
        // first.
        QVERIFY(writeFile(path + "/f", "same"));
        expected.append(path + "/f");
        path += "/" + QString(100, 'd');
    }
    QVERIFY(expected.last().size() > 500);
    QCOMPARE(collectFiles(top, makeWalkFilter(plainSettings())), expected);
    QCOMPARE(engineCollect({top}, plainSettings()), expected);
    // Read whole and compared: one group, its members last found first.
    QStringList group = {"H f"};
    // Runs from the deepest file down to index 1; index 0 is the group's head, already in the
    // list.
    for (qsizetype i = expected.size() - 1; i > 0; --i)
        group.append("M " + expected[i].mid(top.size() + 1));
    QCOMPARE(describe(top, runSearch({top}, "compAll", plainSettings()).results), group);
    QVERIFY(QDir(top).removeRecursively());
}
#else
// Paths longer than the system takes in one call are listed, read and
// compared like any other: 22 levels of 250-byte names, a pair at each.
void TestFolderWalk::overlongPaths()
{
    const QString top = allRoot + "/deep";
    QVERIFY(QDir().mkpath(top));
    // The tree is built through descriptors, each call naming one entry relative to the open
    // folder, because the full path soon exceeds what a single call accepts.
    int fd = ::open(QFile::encodeName(top).constData(), O_RDONLY | O_DIRECTORY);
    QVERIFY(fd >= 0);
    const QByteArray level(250, 'd');
    QStringList expected;
    QString path = top;
    for (int depth = 0; depth < 22; ++depth) {
        for (const char *name : {"p1", "p2"}) {
            const int file = ::openat(fd, name, O_WRONLY | O_CREAT, 0644);
            QVERIFY(file >= 0);
            // Both files of a level share this text and no other level has it, so comparing
            // content gives 22 groups of two.
            const QByteArray content = "level " + QByteArray::number(depth);
            QCOMPARE(::write(file, content.constData(), size_t(content.size())),
                     ssize_t(content.size()));
            ::close(file);
            expected.append(path + "/" + name);
        }
        QCOMPARE(::mkdirat(fd, level.constData(), 0755), 0);
        // The next folder is opened relative to the current one, so the old descriptor may be
        // closed only afterwards.
        const int next = ::openat(fd, level.constData(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
        QVERIFY(fd >= 0);
        path += "/" + QString::fromLatin1(level);
    }
    ::close(fd);
    // Confirms that the limit is really passed: 22 levels of 251 bytes are 5522, against 5461
    // where PATH_MAX is 4096.
    QVERIFY(QFile::encodeName(path).size() > 4 * PATH_MAX / 3);

    QCOMPARE(engineCollect({top}, plainSettings()), expected);
    for (const bool byDigest : {true, false}) {
        // Each pass gets a fresh worker, so no figures carry over from the search by digest to the
        // one by name.
        WorkerFind worker;
        worker.setSettings(settingsFor(byDigest, true));
        worker.setDirPaths({top});
        worker.start();
        // The search runs in its own thread; its figures and results are read only once it has
        // ended.
        worker.wait();
        // By name all 44 share one of two names.
        QCOMPARE(worker.figures().groupsStored, byDigest ? qint64(22) : qint64(2));
        QCOMPARE(worker.figures().filesStored, qint64(44));
        QCOMPARE(worker.figures().filesUnreadable, qint64(0));
        if (byDigest) {
            const QList<DupEntry> results = worker.resultsSnapshot();
            // The deepest pair, whose folder the last level holds.
            QCOMPARE(results.last().path, expected.last());
            QVERIFY(!results.last().isFirst);
        }
    }
    // Removed here and not left to the sandbox, since the deepest entries cannot be reached by a
    // full path.
    removeTreeAt(AT_FDCWD, QFile::encodeName(top).constData());
}
#endif

// The shapes real disks have, in one folder beside the others: names in
// Chinese, with emoji, of 255 UTF-16 units, hidden files and folders, a
// shortcut and one that leads nowhere (Windows), a file no one may read, and
// a chain of folders whose paths pass MAX_PATH. Made once per program.
QString TestFolderWalk::shapesFolder()
{
    // Returns the finished tree at once, or an empty string when something could not be made. A
    // failed attempt is not remembered, so the next caller tries again.
    if (!shapesRoot.isEmpty())
        return shapesRoot;
    const QString top = allRoot + "/shapes";
    QStringList names = {QString::fromUtf8("中文名.txt"),
                         QString::fromUtf8("照片 2024.JPG"),
                         QString::fromUtf8("😀 𝔘.txt"),
                         QString::fromUtf8("ünï €.txt"),
                         QString(251, 'n') + ".txt",
                         ".hidden.txt",
                         ".hiddendir/inside.txt",
                         QString::fromUtf8("文件夹/子.txt"),
                         "plain.txt",
                         "locked.txt",
                         "Upper.TXT",
                         "lower.txt"};
    for (const QString &name : names) {
        if (!writeFile(top + "/" + name, name.toUtf8()))
            return QString();
    }
#ifdef Q_OS_WIN
    // 255 UTF-16 units in 765 bytes, past what a POSIX name holds: wine,
    // which keeps names in the host's file system, cannot make them.
    for (const QString &name :
         {QString(251, QChar(0x6587)) + ".txt", QString::fromUtf8("😀").repeated(125) + "x.txt"})
        writeFile(top + "/" + name, name.toUtf8());
#endif
    QString deep = top + "/deep";
    // Three levels of 101 characters come to 303, which takes the paths past 260 whatever the
    // sandbox is called.
    for (int depth = 0; depth < 3; ++depth)
        deep += "/" + QString(100, 'd');
    if (!writeFile(deep + "/f.txt", "deep")
        || !writeFile(deep + QString::fromUtf8("/深.txt"), "deep"))
        return QString();
    deepShapes = deep;
#ifdef Q_OS_WIN
    if (!QFile::link(top + "/plain.txt", top + "/to-plain.lnk")
        || !writeFile(top + "/gone.txt", "g")
        || !QFile::link(top + "/gone.txt", top + "/to-gone.lnk")
        || !QFile::remove(top + "/gone.txt"))
        return QString();
    // Hidden by its attribute, whatever its name.
    if (!SetFileAttributesW(
            reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(top + "/plain.txt").utf16()),
            FILE_ATTRIBUTE_HIDDEN))
        return QString();
#endif
    openUpForOthers(sandbox->root(), top);
    if (!lockAgainstReading(top + "/locked.txt"))
        return QString();
    // Set as the last step, so a non-empty value means the tree is complete and its file locked.
    shapesRoot = top;
    return shapesRoot;
}

void TestFolderWalk::portableListingAgrees_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<SearchSettings>("settings");
    QTest::addColumn<bool>("justNow");
    SearchSettings admit = plainSettings();
    admit.admitEnable = true;
    // Mixed case on purpose: Txt must also admit locked.txt, so the unreadable file is met in this
    // setting as well.
    admit.admitExt = "jpg Txt";
    for (const QString &folder :
         {QString("filters"), QString("filters/sub"), QString("cycle"), QString("special"),
          QString("shapes"), QString("shapes deep"), QString("large")}) {
        QTest::newRow(qPrintable(folder + " plain")) << folder << plainSettings() << false;
        QTest::newRow(qPrintable(folder + " defaults")) << folder << SearchSettings() << false;
        QTest::newRow(qPrintable(folder + " include-only")) << folder << admit << false;
    }
    // Looked at within two seconds of their birth, with the test's clock.
    QTest::newRow("shapes just made") << QString("shapes") << plainSettings() << true;
}

// The listing of the platform against the one made through the toolkit,
// with the files it left unopened opened as the search opens them.
void TestFolderWalk::portableListingAgrees()
{
    QFETCH(QString, folder);
    QFETCH(SearchSettings, settings);
    QFETCH(bool, justNow);
    QString path = allRoot + "/" + folder;
    if (folder.startsWith("shapes")) {
        QVERIFY(!shapesFolder().isEmpty());
        path = folder == "shapes" ? shapesRoot : deepShapes;
    } else if (folder == "large") {
        path = largeFolder();
        QVERIFY(!path.isEmpty());
    }
    // The cycle and special trees are left by linkCycles and specialFilesNeverOpened. When this
    // test is run alone, or on Windows, they do not exist and their rows are skipped.
    if (!QFileInfo(path).isDir())
        QSKIP("fixture made by an earlier test function");
    // A second before the last births: the clock runs on while the two
    // listings are made, and every file stays within the two seconds.
    if (justNow)
        SearchClock::setOffsetMsecs(birthMsecs(path + "/lower.txt") - 1000
                                    - QDateTime::currentMSecsSinceEpoch());
    // Both listings get the same rules object, so a difference between them can only come from the
    // way the folder is read.
    const ListingRules rules(makeWalkFilter(settings));
    const std::atomic<bool> stop{false};
    FolderListing fast;
    FolderListing portable;
    {
        // Both listings and the opening of files run without privileges; otherwise root would read
        // locked.txt and nothing would count as unreadable.
        UnprivilegedScope unprivileged;
        QVERIFY(listFolder(path.toUtf8(), rules, stop, &fast));
        QVERIFY(listFolderPortable(path.toUtf8(), rules, stop, &portable));
        std::vector<ListedFile> opened;
        // A copy, because openListedFile writes what it learns into the entry. Entries that open
        // are collected; the others count as unreadable, as they already do in the portable
        // listing.
        for (ListedFile f : fast.files) {
            const QString filePath = path + "/" + QString::fromUtf8(fast.nameOf(f));
            if (!f.unopened || openListedFile(filePath, fileIdentity(path).device, true, &f))
                opened.push_back(f);
            else
                ++fast.unreadableFiles;
        }
        // Replaced after the loop, which still walks the old entries. The names stay in the
        // listing, so nameOf works for the copies.
        fast.files = opened;
    }

    // Puts each file into one line of text, so a failed comparison shows which name, size,
    // identity or time differs. The order of the listing is compared too.
    auto filesOf = [](const FolderListing &listing) {
        QStringList out;
        for (const ListedFile &f : listing.files)
            out.append(QString("%1 %2 %3 %4 %5")
                           .arg(QString::fromUtf8(listing.nameOf(f)))
                           .arg(f.size)
                           .arg(f.device)
                           .arg(f.inode)
                           .arg(f.mtime));
        return out;
    };
    auto foldersOf = [](const FolderListing &listing) {
        QStringList out;
        for (const ListedFolder &d : listing.subFolders)
            out.append(QString("%1 %2 %3")
                           .arg(QString::fromUtf8(listing.nameOf(d)))
                           .arg(d.device)
                           .arg(d.inode));
        return out;
    };
    QCOMPARE(filesOf(fast), filesOf(portable));
    QCOMPARE(foldersOf(fast), foldersOf(portable));
    QCOMPARE(fast.unreadableFiles, portable.unreadableFiles);
    QCOMPARE(fast.justCreatedItems, portable.justCreatedItems);
    // Two listings that had both missed the new items would agree at 0, so this row must have
    // found some.
    if (justNow)
        QVERIFY(fast.justCreatedItems > 0);
    // The one file is locked.txt, which passes the filter in each of the three settings.
    if (folder == "shapes" && !justNow)
        QCOMPARE(fast.unreadableFiles, qint64(1));
}

// A folder of a few thousand entries, files and sub-folders, with names of
// every kind that sorts differently: ASCII in mixed case, Chinese, accented
// Latin, Greek, characters beyond the 16-bit range (the listing compares
// UTF-16 code units, not code points), hidden names, and names that tie
// case-insensitively, in pairs and threes. Made once per program.
QString TestFolderWalk::largeFolder()
{
    if (!largeRoot.isEmpty())
        return largeRoot;
    const QString top = allRoot + "/large";
    const QStringList stems = {"IMG_",    "img_",    "Img_",     "photo", "PHOTO", "Zeta", "zeta",
                               "a",       "B",       "_x",       "~y",    "10",    "9",    " space",
                               "照片_",   "文档",    "会议记录", "café_", "Café_", "É_",   "é_",
                               "Straße",  "STRASSE", "Ω",        "ω",     "～",    "😀",    "𝔘",
                               ".hidden", ".Hidden", "Ärger",    "ärger", "niño",  "NIÑO"};
    const QStringList suffixes = {".jpg", ".JPG", ".Jpg", ".txt", "", ".tar.gz", ".文档"};
    QSet<QString> made;
    int folders = 0;
    for (int i = 0; made.size() < 3000; ++i) {
        // The number rises after each round of 34 stems and the suffix changes every seven names.
        // So i = 0, 1 and 2 give IMG_0.jpg, img_0.jpg and Img_0.jpg, a tie of three, and i = 35
        // gives img_1.tar.gz.
        const QString name = stems[i % stems.size()] + QString::number(i / stems.size() % 400)
            + suffixes[i / 7 % suffixes.size()];
#ifdef Q_OS_WIN
        // Names equal but for case are one name there: no ties to make.
        const QString key = name.toLower();
#else
        const QString key = name;
#endif
        // A name made before is passed over while i moves on, so the loop ends with exactly 3000
        // different names.
        if (made.contains(key))
            continue;
        made.insert(key);
        // One in eleven becomes a folder, with a name like any file's: the first, IMG_0.jpg, is
        // one. Files and folders thus mix in the sort order.
        if (i % 11 == 0) {
            if (!QDir().mkpath(top + "/" + name))
                return QString();
            ++folders;
        } else if (!writeFile(top + "/" + name, name.toUtf8())) {
            return QString();
        }
    }
    if (folders < 100)
        return QString();
    largeRoot = top;
    return largeRoot;
}

void TestFolderWalk::largeFolderInToolkitOrder_data()
{
    QTest::addColumn<SearchSettings>("settings");
    QTest::newRow("everything") << plainSettings();
    QTest::newRow("hidden left out") << SearchSettings();
    SearchSettings admit = plainSettings();
    admit.admitEnable = true;
    admit.admitExt = "jpg";
    QTest::newRow("include-only") << admit;
}

// The toolkit's listing of the same folder is the order to match, ties and
// all; the engine shares the entries of a large folder among its threads.
void TestFolderWalk::largeFolderInToolkitOrder()
{
    QFETCH(SearchSettings, settings);
    const QString top = largeFolder();
    QVERIFY(!top.isEmpty());
    const WalkFilter filter = makeWalkFilter(settings);
    // Folders are not asked for first, so both kinds come in one name order. The loop below splits
    // them and applies the filter without changing that order.
    const QStringList toolkitOrder =
        QDir(top).entryList(QDir::Files | QDir::Hidden | QDir::AllDirs | QDir::NoDotAndDotDot,
                            QDir::Name | QDir::IgnoreCase);
    QStringList files;
    QStringList folders;
    for (const QString &name : toolkitOrder) {
        const QString path = top + "/" + name;
        if (QFileInfo(path).isFile() && !skipFile(path, filter))
            files.append(name);
        else if (QFileInfo(path).isDir() && !skipFolder(path, filter))
            folders.append(name);
    }
    // Keeps the test from passing on a nearly empty list. Even the include-only row stays above
    // this, as three of the seven suffixes are forms of jpg.
    QVERIFY(files.size() > 1000);

    const ListingRules rules(filter);
    const std::atomic<bool> stop{false};
    FolderListing listing;
    QVERIFY(listFolder(top.toUtf8(), rules, stop, &listing));
    QStringList listedFiles;
    for (const ListedFile &f : listing.files)
        listedFiles.append(QString::fromUtf8(listing.nameOf(f)));
    QStringList listedFolders;
    for (const ListedFolder &d : listing.subFolders)
        listedFolders.append(QString::fromUtf8(listing.nameOf(d)));
    // Compared unsorted: names that tie but for case must also come in the toolkit's order.
    QCOMPARE(listedFiles, files);
    QCOMPARE(listedFolders, folders);

    QStringList paths;
    for (const QString &name : files)
        paths.append(top + "/" + name);
    // The sub-folders of this tree are empty, so the whole walk finds just the files of the top
    // folder.
    QCOMPARE(collectFiles(top, filter), paths);
    QCOMPARE(engineCollect({top}, settings), paths);
}

void TestFolderWalk::nameOrderHoldsOnlyAReference()
{
    // std::sort copies its comparator at every partition and recursion: one
    // that carried the names or their keys would make a listing quadratic.
    QVERIFY(std::is_trivially_copyable_v<NameOrder>);
    // Room for one pointer and nothing more: the keys belong to someone else and must outlive the
    // sort.
    QCOMPARE(sizeof(NameOrder), sizeof(const ListingNameKeys *));
}

QTEST_GUILESS_MAIN(TestFolderWalk)
#include "tst_folderwalk.moc"
