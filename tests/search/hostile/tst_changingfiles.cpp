#include "consolecapture.h"
#include "filesystemfixtures.h"
#include "noticelog.h"
#include "searchclock.h"
#include "searchcounters.h"
#include "searchengine.h"
#include "searchfixtures.h"
#include "testsandbox.h"
#include "workerfind.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Files made during the program are looked at as if ten seconds had passed.
constexpr qint64 agedOffset = 10000;
// Large enough that a digest is still under way when the file is changed.
constexpr qint64 digestedSize = Q_INT64_C(256) * 1024 * 1024;

bool makeSparseFile(const QString &path, qint64 size)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::ftruncate(fd, off_t(size)) == 0;
    ::close(fd);
    return ok;
}

SearchSettings byDigest()
{
    return settingsFor(true, true);
}

// The sets of equal keys, each as the names of its files in position order.
QList<QStringList> setsOf(const SearchEngine &engine)
{
    QList<QStringList> sets;
    for (const QStringList &paths : enginePaths(engine)) {
        sets.append(QStringList());
        for (const QString &path : paths)
            sets.last().append(QFileInfo(path).fileName());
    }
    return sets;
}

} // namespace

class TestChangingFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void changedAfterWalk_data();
    void changedAfterWalk();
    void changedAfterComparison_data();
    void changedAfterComparison();
    void changedLateInGrouping_data();
    void changedLateInGrouping();
    void changedWhileDigested_data();
    void changedWhileDigested();
    void foldersComeAndGoDuringWalk();

private:
    std::unique_ptr<TestSandbox> sandbox;
};

void TestChangingFiles::initTestCase()
{
    sandbox = std::make_unique<TestSandbox>();
    SearchClock::setOffsetMsecs(agedOffset);
}

void TestChangingFiles::cleanupTestCase()
{
    sandbox.reset();
}

// Between the walk and the digest, b becomes something else; it must be
// left out (never opened if it is no regular file), and a and c still pair.
void TestChangingFiles::changedAfterWalk_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<qint64>("size");
    for (const qint64 size : {qint64(9), qint64(100 * 1024)}) {
        const QString tag = size < 1024 ? " (small)" : " (sampled at its edges)";
        for (const char *change : {"pipe", "device link", "folder", "gone", "longer", "shorter",
                                   "link to a", "hard link to a"})
            QTest::newRow(qPrintable(change + tag)) << QString(change) << size;
    }
}

void TestChangingFiles::changedAfterWalk()
{
    QFETCH(QString, change);
    QFETCH(qint64, size);
    const QString folder = sandbox->makeFolder(QString("after/%1").arg(QTest::currentDataTag()));
    const QByteArray content(size, 'q');
    for (const char *name : {"a", "b", "c"})
        QVERIFY(writeFile(folder + "/" + name, content));
    const QString b = folder + "/b";
#ifdef Q_OS_WIN
    if (change == "pipe" || change == "device link" || change == "link to a")
        QSKIP("no pipes in the Windows file system, and no symbolic links without privileges");
#endif

    std::atomic<bool> stop{false};
    SearchCounters counters;
    SearchEngine engine(byDigest(), stop, &counters);
    QVERIFY(engine.collect({folder}));
    QCOMPARE(engine.files().count(), qsizetype(3));

    QVERIFY(QFile::remove(b));
    if (change == "pipe") {
        // Opening it for reading would block the search for good.
#ifdef Q_OS_UNIX
        QCOMPARE(::mkfifo(QFile::encodeName(b).constData(), 0644), 0);
#endif
    } else if (change == "device link") {
        QVERIFY(QFile::link("/dev/zero", b));
    } else if (change == "folder") {
        QVERIFY(QDir().mkdir(b));
    } else if (change == "longer") {
        QVERIFY(writeFile(b, content + content));
    } else if (change == "shorter") {
        QVERIFY(writeFile(b, content.left(size / 2)));
    } else if (change == "link to a") {
        // Read through the link, b would be a copy of a: itself.
        QVERIFY(QFile::link(folder + "/a", b));
    } else if (change == "hard link to a") {
        QVERIFY(makeHardLink(folder + "/a", b));
    }

    ConsoleCapture capture;
    QVERIFY(engine.findGroups(-1));
    QCOMPARE(QString::fromUtf8(capture.finish()), QString());
    QCOMPARE(setsOf(engine), (QList<QStringList>{{"a", "c"}}));
    // What cannot be opened as the file the walk found is said to be left out.
    if (change != "longer" && change != "shorter")
        QCOMPARE(counters.filesUnreadable.load(), qint64(1));
}

// A file that changes after it was compared, before its group is stored, is
// left out of the group; a group left with one file is no group.
void TestChangingFiles::changedAfterComparison_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("byName");
    QTest::addColumn<QStringList>("expected");
    const QStringList withoutB{"H a", "M c"};
    QTest::newRow("a byte appended") << "append"
                                     << "b" << false << withoutB;
    QTest::newRow("rewritten, same size") << "rewrite"
                                          << "b" << false << withoutB;
    QTest::newRow("only its times changed") << "touch"
                                            << "b" << false << withoutB;
    QTest::newRow("swapped for a link to a") << "link"
                                             << "b" << false << withoutB;
#ifdef Q_OS_WIN
    // The times Windows gives change with no new link: a is as it was compared.
    QTest::newRow("swapped for a hard link to a") << "hardlink"
                                                  << "b" << false << withoutB;
#else
    // The new link changes a's change time too: a is not looked at as it was
    // compared either.
    QTest::newRow("swapped for a hard link to a") << "hardlink"
                                                  << "b" << false << QStringList();
#endif
    QTest::newRow("removed") << "remove"
                             << "b" << false << withoutB;
    QTest::newRow("the head changed") << "append"
                                      << "a" << false << QStringList{"H b", "M c"};
    QTest::newRow("by name, swapped for a link to a") << "link"
                                                      << "b" << true << QStringList{"H a", "M c"};
    QTest::newRow("by name, rewritten") << "rewrite"
                                        << "b" << true << QStringList{"H a", "M c", "M b"};
}

void TestChangingFiles::changedAfterComparison()
{
    QFETCH(QString, change);
    QFETCH(QString, file);
    QFETCH(bool, byName);
    QFETCH(QStringList, expected);
    const QString tag = QString(QTest::currentDataTag()).replace(' ', '_').replace(',', '_');
    // By name, the three files share their name in three folders.
    const QString folder = sandbox->makeFolder("compared/" + tag);
    QStringList folders;
    for (const char *name : {"a", "b", "c"}) {
        const QString path =
            byName ? QString("%1/%2/same").arg(folder, name) : QString("%1/%2").arg(folder, name);
        QVERIFY(writeFile(path, "equal content"));
    }
    auto pathOf = [&](const QString &name) {
        return byName ? QString("%1/%2/same").arg(folder, name)
                      : QString("%1/%2").arg(folder, name);
    };
    if (byName)
        folders = QStringList{folder + "/a", folder + "/b", folder + "/c"};
    else
        folders = QStringList{folder};
    SearchSettings settings = byDigest();
    settings.contrastMd5 = !byName;
    settings.contrastName = byName;

    const QString target = pathOf(file);
#ifdef Q_OS_WIN
    if (change == "link")
        QSKIP("QFile::link makes a .lnk shortcut on Windows, and symbolic links need privileges");
#endif
    // The second notice comes at the first pass of the grouping, before
    // anything is stored: the comparison is over.
    ConsoleCapture capture;
    const SearchRun run = runSearch(folders, "compAll", settings, [&](WorkerFind *, int index) {
        if (index != 1)
            return;
        if (change == "append") {
            QFile f(target);
            if (f.open(QIODevice::Append))
                f.write("!");
        } else if (change == "rewrite") {
            writeFile(target, "EQUAL CONTENT");
        } else if (change == "touch") {
            QFile f(target);
            if (f.open(QIODevice::ReadWrite))
                f.setFileTime(QDateTime::fromSecsSinceEpoch(12345, Qt::UTC),
                              QFileDevice::FileModificationTime);
        } else if (change == "link") {
            QFile::remove(target);
            QFile::link(pathOf("a"), target);
        } else if (change == "hardlink") {
            QFile::remove(target);
            makeHardLink(pathOf("a"), target);
        } else if (change == "remove") {
            QFile::remove(target);
        }
    });
    QCOMPARE(QString::fromUtf8(capture.finish()), QString());
    QStringList got;
    for (const DupEntry &entry : run.results) {
        QString name = relativeTo(folder, {entry.path}).first();
        if (byName)
            name = name.section('/', 0, 0);
        got.append(QString(entry.isFirst ? "H " : "M ") + name);
    }
    QCOMPARE(got, expected);
}

// The files of a group are looked at after the last notice before the group
// is stored, however many files the pass looks at ahead: one changed at a
// notice late in the grouping is left out of the groups stored after it,
// and counted once. 32 pairs of equal files: with 64 files in one folder
// the grouping sends a notice every ninth pass, the fourth (index 3) at
// position 26, the head of pair 13; with 32 in the first folder, every fifth
// pass of its files, the fourth at its fifteenth file, whose copy comes
// 32 places later.
void TestChangingFiles::changedLateInGrouping_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("depthAll");
    QTest::addColumn<QString>("changed");
    QTest::addColumn<int>("pairLeftOut");
    QTest::newRow("all copies, a head") << "compAll" << true << "all/p13a" << 13;
    QTest::newRow("first copy, a head") << "compAll" << false << "all/p13a" << 13;
    QTest::newRow("first folder, all copies, a copy elsewhere")
        << "compFirst" << true << "other/f14" << 14;
    QTest::newRow("first folder, first copy, a copy elsewhere")
        << "compFirst" << false << "other/f14" << 14;
    QTest::newRow("first folder, a file of the first") << "compFirst" << true << "first/f14" << 14;
}

void TestChangingFiles::changedLateInGrouping()
{
    QFETCH(QString, mode);
    QFETCH(bool, depthAll);
    QFETCH(QString, changed);
    QFETCH(int, pairLeftOut);
    const QString folder =
        sandbox->makeFolder(QString("late/%1").arg(QTest::currentDataTag()).replace(' ', '_'));
    const bool first = mode == "compFirst";
    QStringList folders;
    QStringList expected;
    for (int pair = 0; pair < 32; ++pair) {
        const QString number = QString("%1").arg(pair, 2, 10, QChar('0'));
        const QStringList names = first
            ? QStringList{"first/f" + number, "other/f" + number}
            : QStringList{"all/p" + number + "a", "all/p" + number + "b"};
        for (const QString &name : names)
            QVERIFY(writeFile(folder + "/" + name, "pair " + number.toLatin1()));
        if (pair != pairLeftOut)
            expected << "H " + names[0] << "M " + names[1];
    }
    folders =
        first ? QStringList{folder + "/first", folder + "/other"} : QStringList{folder + "/all"};

    WorkerFind worker;
    worker.setSettings(settingsFor(true, depthAll));
    worker.setMode(mode);
    worker.setDirPaths(folders);
    const QString target = folder + "/" + changed;
    const NoticeLog log(&worker, [&](WorkerFind *, int index, const QString &) {
        if (index == 3) {
            QFile file(target);
            if (file.open(QIODevice::Append))
                file.write("!");
        }
    });
    worker.start();
    worker.wait();
    QCOMPARE(log.faults(), QString());
    QVERIFY(log.notices().size() > 5);
    QCOMPARE(describe(folder, worker.resultsSnapshot()), expected);
    QCOMPARE(worker.figures().filesUnreadable, qint64(1));
}

// b changes while the search reads it: the search still ends, and b is never
// reported as a copy of files it no longer equals.
void TestChangingFiles::changedWhileDigested_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("allowed");
    QTest::newRow("keeps growing") << "grow" << QStringList{"H a", "M c"};
    QTest::newRow("shrinks") << "shrink" << QStringList{"H a", "M c"};
    // Still open, it may be read to its end: then it is an equal copy.
    QTest::newRow("vanishes") << "vanish" << QStringList{"H a", "M c", "M b"};
}

void TestChangingFiles::changedWhileDigested()
{
    QFETCH(QString, change);
    QFETCH(QStringList, allowed);
    const QString folder = sandbox->makeFolder(QString("while/%1").arg(change));
    for (const char *name : {"a", "b", "c"})
        QVERIFY(makeSparseFile(folder + "/" + name, digestedSize));
    const QByteArray bPath = QFile::encodeName(folder + "/b");

    WorkerFind worker;
    worker.setSettings(byDigest());
    worker.setDirPaths({folder});
    std::atomic<bool> ended{false};
    std::atomic<bool> changed{false};
    connect(
        &worker, &WorkerFind::finished, &worker, [&] { ended = true; }, Qt::DirectConnection);
    std::thread changer([&] {
        while (!ended.load()
               && !(worker.stage() == SearchStage::Digesting && worker.figures().bytesDigested > 0))
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (ended.load())
            return;
        changed = true;
        if (change == "shrink") {
            ::truncate(bPath.constData(), off_t(digestedSize / 2));
        } else if (change == "vanish") {
            ::unlink(bPath.constData());
        } else {
            // Faster than any reader can follow; a search that reads to the
            // end would never end. The stop after a minute only frees the test.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
            off_t size = off_t(digestedSize);
            while (!ended.load()) {
                size += off_t(1) << 30;
                ::truncate(bPath.constData(), size);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                if (std::chrono::steady_clock::now() > giveUp && !worker.stopRequested())
                    worker.setStopFlag();
            }
            ::truncate(bPath.constData(), 0);
        }
    });

    ConsoleCapture capture;
    worker.start();
    worker.wait();
    ended = true;
    changer.join();
    QCOMPARE(QString::fromUtf8(capture.finish()), QString());

    QVERIFY(changed.load());
    QVERIFY2(!worker.stopRequested(), "the search did not end while a file kept growing");
    const QStringList results = describe(folder, worker.resultsSnapshot());
    if (change == "vanish" && results.size() == 3)
        QCOMPARE(results, allowed);
    else
        QCOMPARE(results, allowed.mid(0, 2));
}

// Sub-folders are made and removed all the while searches walk their parent:
// each search ends, lists no path twice, and always finds the pair that stays.
void TestChangingFiles::foldersComeAndGoDuringWalk()
{
    const QString folder = sandbox->makeFolder("churn");
    QVERIFY(writeFile(folder + "/stable/s1", "stable"));
    QVERIFY(writeFile(folder + "/stable/s2", "stable"));
    std::atomic<bool> done{false};
    std::thread churn([&] {
        for (int round = 0; !done.load(); ++round) {
            const QString dir = QString("%1/t%2").arg(folder).arg(round % 4);
            for (int i = 0; i < 20; ++i)
                writeFile(QString("%1/d%2/f%3").arg(dir).arg(i % 5).arg(i), "churned");
            QDir(dir).removeRecursively();
        }
    });

    ConsoleCapture capture;
    QStringList faults;
    for (int search = 0; search < 20; ++search) {
        const SearchRun run = runSearch({folder}, "compAll", byDigest());
        QSet<QString> seen;
        bool stablePair = false;
        for (qsizetype i = 0; i < run.results.size(); ++i) {
            const DupEntry &entry = run.results[i];
            if (seen.contains(entry.path))
                faults.append("listed twice: " + entry.path);
            seen.insert(entry.path);
            if (entry.path == folder + "/stable/s1" && entry.isFirst && i + 1 < run.results.size())
                stablePair = run.results[i + 1].path == folder + "/stable/s2";
        }
        if (!stablePair)
            faults.append(QString("search %1 lost the stable pair").arg(search));
        if (run.notices.isEmpty() || run.notices.last() != "End Signal")
            faults.append(QString("search %1 did not end").arg(search));
    }
    done = true;
    churn.join();
    QCOMPARE(QString::fromUtf8(capture.finish()), QString());
    QCOMPARE(faults, QStringList());
}

QTEST_GUILESS_MAIN(TestChangingFiles)
#include "tst_changingfiles.moc"
