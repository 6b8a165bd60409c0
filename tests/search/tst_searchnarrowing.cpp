#include "filesystemfixtures.h"
#include "searchclock.h"
#include "searchfixtures.h"
#include "testsandbox.h"
#include "unprivilegedscope.h"
#include "workerfind.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>

// What a search leaves out before it compares anything (files outside the
// size range, excluded folders) and what it tells of the files it keeps
// (their other names, symbolic links).
class TestSearchNarrowing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void sizeRange_data();
    void sizeRange();
    void outOfRangeFileNotCountedUnreadable_data();
    void outOfRangeFileNotCountedUnreadable();
    void excludedFolders_data();
    void excludedFolders();
    void namesOfOneFile_data();
    void namesOfOneFile();
    void hardLinks_data();
    void hardLinks();

private:
    std::unique_ptr<TestSandbox> sandbox;
    QString root;
};

namespace {

// A search run to its end, with the figures of its end notice.
struct Finished
{
    QList<DupEntry> results;
    qint64 filesCollected = 0;
    qint64 filesUnreadable = 0;
    qint64 bytesRead = 0;
    qint64 duplicateBytes = 0;
};

Finished search(const QStringList &folders, const QString &mode, const SearchSettings &settings)
{
    WorkerFind worker;
    worker.setDirPaths(folders);
    worker.setMode(mode);
    worker.setSettings(settings);
    {
        // As root, permission bits hold only for another user.
        UnprivilegedScope unprivileged;
        worker.start();
        worker.wait();
    }
    Finished f;
    f.results = worker.resultsSnapshot();
    f.filesCollected = worker.figures().filesCollected;
    f.filesUnreadable = worker.figures().filesUnreadable;
    f.bytesRead = worker.figures().bytesDigested;
    f.duplicateBytes = worker.figures().duplicateBytesStored;
    return f;
}

QByteArray content(char seed, int size)
{
    QByteArray bytes(size, seed);
    for (int i = 0; i < size; i += 7)
        bytes[i] = char(seed + i % 13);
    return bytes;
}

// "H a/x" lines with what the entry says of the file's names.
QStringList describeNames(const QString &root, const QList<DupEntry> &results)
{
    QStringList lines = describe(root, results);
    for (qsizetype i = 0; i < results.size(); ++i) {
        if (results[i].links != 1)
            lines[i] += QStringLiteral(" links=%1").arg(results[i].links);
        if (results[i].isSymbolicLink)
            lines[i] += QStringLiteral(" symlink");
    }
    return lines;
}

} // namespace

void TestSearchNarrowing::initTestCase()
{
    sandbox = std::make_unique<TestSandbox>();
    root = sandbox->makeFolder("narrowing");
    // Sizes: one pair of each in two folders.
    for (const char *folder : {"sizes/first", "sizes/second"}) {
        const QString dir = root + "/" + folder;
        QVERIFY(writeFile(dir + "/e0", QByteArray()));
        QVERIFY(writeFile(dir + "/s10", content('a', 10)));
        QVERIFY(writeFile(dir + "/s100", content('b', 100)));
        QVERIFY(writeFile(dir + "/s1000", content('c', 1000)));
    }
    // A file the search cannot read, of 2000 bytes.
    QVERIFY(writeFile(root + "/locked/ok", content('d', 10)));
    QVERIFY(writeFile(root + "/locked/big", content('e', 2000)));
    QVERIFY(lockAgainstReading(root + "/locked/big"));
    openUpForOthers(sandbox->root(), root + "/locked");

    // Folders to leave out, each holding one copy of the same file.
    for (const char *folder : {"tree/keep", "tree/node_modules", "tree/deep/node_modules/inner",
                               "tree/sub/pip-cache", "tree/sub/cache", "tree/Build", "tree/.git",
                               "tree/$RECYCLE.BIN", "tree/System Volume Information"})
        QVERIFY(writeFile(root + "/" + folder + "/a", content('f', 50)));

    // Names of one file: symbolic links that sort before their targets, and
    // hard links whose other name is searched or lies outside the search.
    if (symbolicLinksPossible()) {
        const QString l = root + "/links";
        QVERIFY(writeFile(l + "/a/report.pdf", content('r', 3000)));
        QVERIFY(QFile::link("report.pdf", l + "/a/a-copy.pdf"));
        QVERIFY(writeFile(l + "/a/x.bin", content('x', 2000)));
        QVERIFY(makeHardLink(l + "/a/x.bin", l + "/a/y.bin"));
        QVERIFY(writeFile(l + "/a/q.bin", content('q', 1000)));
        QVERIFY(writeFile(l + "/b/report2.pdf", content('r', 3000)));
        QVERIFY(writeFile(l + "/b/x2.bin", content('x', 2000)));
        QVERIFY(writeFile(l + "/outside/w-other.bin", content('w', 1500)));
        QVERIFY(makeHardLink(l + "/outside/w-other.bin", l + "/b/w.bin"));
        QVERIFY(writeFile(l + "/outside/q-out.bin", content('q', 1000)));
        QVERIFY(QFile::link("../outside/q-out.bin", l + "/b/q-link.bin"));
        QVERIFY(writeFile(l + "/c/w2.bin", content('w', 1500)));
        QVERIFY(writeFile(l + "/outside/t.bin", content('t', 1200)));
        QVERIFY(QFile::link("../outside/t.bin", l + "/c/l.bin"));
        QVERIFY(writeFile(l + "/c/t2.bin", content('t', 1200)));
        QVERIFY(writeFile(l + "/outside/q-hard-other.bin", content('q', 1000)));
        QVERIFY(makeHardLink(l + "/outside/q-hard-other.bin", l + "/c/q-hard.bin"));
    }
    // Hard links alone, which every platform makes.
    const QString h = root + "/hard";
    QVERIFY(writeFile(h + "/a/x.bin", content('x', 2000)));
    QVERIFY(makeHardLink(h + "/a/x.bin", h + "/a/y.bin"));
    QVERIFY(writeFile(h + "/b/x2.bin", content('x', 2000)));
    QVERIFY(writeFile(h + "/outside/w-other.bin", content('w', 1500)));
    QVERIFY(makeHardLink(h + "/outside/w-other.bin", h + "/b/w.bin"));
    QVERIFY(writeFile(h + "/c/w2.bin", content('w', 1500)));
    // Everything was just made: the search would leave it out.
    SearchClock::setOffsetMsecs(10000);
}

void TestSearchNarrowing::cleanupTestCase()
{
    SearchClock::setOffsetMsecs(0);
    releaseReadLocks();
    sandbox.reset();
}

void TestSearchNarrowing::sizeRange_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("byDigest");
    QTest::addColumn<qint64>("sizeMin");
    QTest::addColumn<qint64>("sizeMax");
    QTest::addColumn<QStringList>("sizesKept"); // the pairs found, by name

    const struct
    {
        const char *name;
        qint64 min;
        qint64 max;
        QStringList kept;
    } ranges[] = {
        {"no bounds", 0, 0, {"e0", "s10", "s100", "s1000"}},
        {"smallest 1: empty files out", 1, 0, {"s10", "s100", "s1000"}},
        {"smallest 100", 100, 0, {"s100", "s1000"}},
        {"largest 100", 0, 100, {"e0", "s10", "s100"}},
        {"largest 99", 0, 99, {"e0", "s10"}},
        {"equal bounds", 100, 100, {"s100"}},
        {"between the sizes", 11, 999, {"s100"}},
        {"largest below smallest, as given", 1000, 10, {}},
    };
    for (const char *mode : {"compAll", "compFirst"}) {
        for (const bool byDigest : {true, false}) {
            for (const auto &range : ranges) {
                QTest::addRow("%s by %s, %s", mode, byDigest ? "content" : "name", range.name)
                    << QString(mode) << byDigest << range.min << range.max << range.kept;
            }
        }
    }
}

void TestSearchNarrowing::sizeRange()
{
    QFETCH(QString, mode);
    QFETCH(bool, byDigest);
    QFETCH(qint64, sizeMin);
    QFETCH(qint64, sizeMax);
    QFETCH(QStringList, sizesKept);

    SearchSettings settings = settingsFor(byDigest, true);
    settings.sizeMin = sizeMin;
    settings.sizeMax = sizeMax;
    const Finished f = search({root + "/sizes/first", root + "/sizes/second"}, mode, settings);
    QStringList expected;
    for (const QString &name : sizesKept)
        expected << "H first/" + name << "M second/" + name;
    QCOMPARE(describe(root + "/sizes", f.results), expected);
    // Outside the range is not collected at all, let alone read.
    QCOMPARE(f.filesCollected, qint64(2 * sizesKept.size()));
    qint64 keptBytes = 0;
    for (const QString &name : sizesKept)
        keptBytes += 2 * name.mid(1).toLongLong();
    if (byDigest)
        QCOMPARE(f.bytesRead, keptBytes);
    else
        QCOMPARE(f.bytesRead, qint64(0));
}

void TestSearchNarrowing::outOfRangeFileNotCountedUnreadable_data()
{
    QTest::addColumn<bool>("byDigest");
    QTest::addColumn<qint64>("sizeMax");
    QTest::addColumn<qint64>("unreadable");
    // The first rows show that the fixture holds a file the search cannot read.
    QTest::newRow("by content, in range") << true << qint64(0) << qint64(1);
    QTest::newRow("by content, too large") << true << qint64(1000) << qint64(0);
    QTest::newRow("by name, too large") << false << qint64(1000) << qint64(0);
}

void TestSearchNarrowing::outOfRangeFileNotCountedUnreadable()
{
    QFETCH(bool, byDigest);
    QFETCH(qint64, sizeMax);
    QFETCH(qint64, unreadable);

    SearchSettings settings = settingsFor(byDigest, true);
    settings.sizeMax = sizeMax;
    // Its twin in another folder gives the locked file a size to share.
    const QString twin = root + "/locked-twin";
    if (!QFileInfo::exists(twin)) {
        QVERIFY(writeFile(twin + "/big", content('e', 2000)));
        openUpForOthers(sandbox->root(), twin);
    }
    const Finished f = search({root + "/locked", twin}, "compAll", settings);
    QCOMPARE(f.filesUnreadable, unreadable);
}

void TestSearchNarrowing::excludedFolders_data()
{
    QTest::addColumn<QStringList>("folders"); // below tree/
    QTest::addColumn<QStringList>("excluded");
    QTest::addColumn<QStringList>("collected"); // below tree/

    const QStringList all{"keep/a",
                          "node_modules/a",
                          "sub/pip-cache/a",
                          "sub/cache/a",
                          "Build/a",
                          ".git/a",
                          "$RECYCLE.BIN/a",
                          "System Volume Information/a",
                          "deep/node_modules/inner/a"};
    const auto without = [&](const QStringList &gone) {
        QStringList kept;
        for (const QString &path : all) {
            if (!gone.contains(path))
                kept << path;
        }
        return kept;
    };
    const QString tree = root + "/tree";
#ifdef Q_OS_WIN
    const bool windows = true;
#else
    const bool windows = false;
#endif
    QTest::newRow("none") << QStringList{""} << QStringList{} << all;
    QTest::newRow("a name, at every depth")
        << QStringList{""} << QStringList{"node_modules"}
        << without({"node_modules/a", "deep/node_modules/inner/a"});
    QTest::newRow("a pattern") << QStringList{""} << QStringList{"*-cache"}
                               << without({"sub/pip-cache/a"});
    QTest::newRow("names the system keeps")
        << QStringList{""} << QStringList{".git", "$RECYCLE.BIN", "System Volume Information"}
        << without({".git/a", "$RECYCLE.BIN/a", "System Volume Information/a"});
    QTest::newRow("a full path") << QStringList{""} << QStringList{tree + "/sub/cache"}
                                 << without({"sub/cache/a"});
    QTest::newRow("a full path with a trailing separator")
        << QStringList{""} << QStringList{tree + "/sub/cache/"} << without({"sub/cache/a"});
    QTest::newRow("a full path, other case") << QStringList{""} << QStringList{tree + "/SUB/Cache"}
                                             << (windows ? without({"sub/cache/a"}) : all);
    QTest::newRow("a name, other case")
        << QStringList{""} << QStringList{"build"} << (windows ? without({"Build/a"}) : all);
    QTest::newRow("a listed folder is searched though it matches")
        << QStringList{"node_modules"} << QStringList{"node_modules"}
        << QStringList{"node_modules/a"};
    QTest::newRow("a listed folder is searched though its path matches")
        << QStringList{"sub"} << QStringList{tree + "/sub", "*-cache"}
        << QStringList{"sub/cache/a"};
    if (windows) {
        QTest::newRow("a full path with backslashes")
            << QStringList{""} << QStringList{QDir::toNativeSeparators(tree + "/sub/cache")}
            << without({"sub/cache/a"});
    }
}

void TestSearchNarrowing::excludedFolders()
{
    QFETCH(QStringList, folders);
    QFETCH(QStringList, excluded);
    QFETCH(QStringList, collected);

    const QString tree = root + "/tree";
    SearchSettings settings = plainSettings();
    settings.excludeFolders = excluded;
    QStringList searched;
    for (const QString &folder : folders)
        searched << (folder.isEmpty() ? tree : tree + "/" + folder);
    QStringList found = relativeTo(tree, engineCollect(searched, settings));
    std::sort(found.begin(), found.end());
    std::sort(collected.begin(), collected.end());
    QCOMPARE(found, collected);
}

void TestSearchNarrowing::namesOfOneFile_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<qint64>("duplicateBytes");

    // a/a-copy.pdf, a link to a/report.pdf, sorts first, yet the file's own
    // path is kept; a/y.bin, a second name of a/x.bin, is left out, and
    // x.bin says it has two names; b/w.bin has its other name outside the
    // search. A link or a file with another name frees nothing: the group
    // of q frees the 1000 bytes of a/q.bin only.
    const QStringList firstGroups{
        "H a/q.bin",      "M c/q-hard.bin links=2", "M b/q-link.bin symlink",
        "H a/report.pdf", "M b/report2.pdf",        "H a/x.bin links=2",
        "M b/x2.bin"};
    QTest::newRow("compAll") << "compAll"
                             << firstGroups
            + QStringList{"H b/w.bin links=2", "M c/w2.bin", "H c/l.bin symlink", "M c/t2.bin"}
                             << qint64(1000 + 3000 + 2000 + 1500 + 1200);
    QTest::newRow("compFirst") << "compFirst" << firstGroups << qint64(1000 + 3000 + 2000);
}

void TestSearchNarrowing::namesOfOneFile()
{
    if (!symbolicLinksPossible())
        QSKIP(noSymbolicLinks());
    QFETCH(QString, mode);
    QFETCH(QStringList, results);
    QFETCH(qint64, duplicateBytes);

    const QString l = root + "/links";
    const Finished f = search({l + "/a", l + "/b", l + "/c"}, mode, settingsFor(true, true));
    QCOMPARE(describeNames(l, f.results), results);
    QCOMPARE(f.duplicateBytes, duplicateBytes);
}

void TestSearchNarrowing::hardLinks_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<qint64>("duplicateBytes");
    // a/y.bin, a second name of a/x.bin in the search, is left out; b/w.bin
    // has its other name outside it. Each counts its two names, and the
    // group keeps it as the copy that frees nothing.
    QTest::newRow("compAll") << "compAll"
                             << QStringList{"H a/x.bin links=2", "M b/x2.bin", "H b/w.bin links=2",
                                            "M c/w2.bin"}
                             << qint64(2000 + 1500);
    QTest::newRow("compFirst") << "compFirst" << QStringList{"H a/x.bin links=2", "M b/x2.bin"}
                               << qint64(2000);
}

void TestSearchNarrowing::hardLinks()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, results);
    QFETCH(qint64, duplicateBytes);
    const QString h = root + "/hard";
    const Finished f = search({h + "/a", h + "/b", h + "/c"}, mode, settingsFor(true, true));
    QCOMPARE(describeNames(h, f.results), results);
    QCOMPARE(f.duplicateBytes, duplicateBytes);
}

QTEST_GUILESS_MAIN(TestSearchNarrowing)
#include "tst_searchnarrowing.moc"
