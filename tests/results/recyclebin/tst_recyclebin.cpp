/*
 * Tests the bin's move and restore functions on real files inside a sandbox, looking at the files,
 * their records and the working directory after each step. One sandbox serves the whole run, so
 * each test works in folders of its own and either compares the bin with what it held before or
 * picks out its own entries. Changes to XDG_DATA_HOME and the move hook last for the whole
 * process, so a test that makes one also takes it back.
 */
#include "binmovehook.h"
#include "filesystemfixtures.h"
#include "recyclebin.h"
#include "scratchmount.h"
#include "testsandbox.h"
#include "trashedfile.h"
#include "unprivilegedscope.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QOperatingSystemVersion>
#include <QUrl>
#include <QtTest>

#include <algorithm>
#include <memory>

#ifdef Q_OS_UNIX
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

// QtTest runs the slots in the order of their declaration, init before each test, and a slot
// ending in _data supplies the rows for the test of the same name. Moving
// firstTrashMakesTheDataFolder below another test that fills the bin would break what it relies
// on.
class TestRecycleBin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void firstTrashMakesTheDataFolder();
    void moveLandsOrLeavesTheFile();
    void refusesWhatIsNoRegularFile_data();
    void refusesWhatIsNoRegularFile();
    void sameNameTwiceStaysRestorable();
    void entryWithoutRecordIsNeverReplaced();
    void fileStaysWhenNoBinCanBeMade_data();
    void fileStaysWhenNoBinCanBeMade();
    void failedMoveSaysWhy_data();
    void failedMoveSaysWhy();
    void restorePutsBackAndDropsRecord();
    void restoreLeavesAlone_data();
    void restoreLeavesAlone();
    void recordIsPercentEncoded_data();
    void recordIsPercentEncoded();
    void longNamesMoveInBoundedTime_data();
    void longNamesMoveInBoundedTime();
    void fullDiskLeavesTheFileInPlace_data();
    void fullDiskLeavesTheFileInPlace();
    void goneFolderKeepsTheFileInEveryBin_data();
    void goneFolderKeepsTheFileInEveryBin();
    void restoreNeverFollowsALinkInPlaceOfTheFolder_data();
    void restoreNeverFollowsALinkInPlaceOfTheFolder();
    void longPathGoesAndComesBack_data();
    void longPathGoesAndComesBack();
    void relativeDataHomeIsIgnored();
    void linkRowComesBackAsALink();
    void recordsAreOnTheDiskOnceMoved_data();
    void recordsAreOnTheDiskOnceMoved();
    void batchMovesEachOrLeavesIt();
    void gateAskedRightBeforeEachMove();
    void somethingPutInPlaceOfTheFileStays_data();
    void somethingPutInPlaceOfTheFileStays();

private:
    static QByteArray contentOf(const QString &path);
    // Decided by elimination: whatever is neither Windows nor macOS counts as having the
    // freedesktop trash.
    static bool isFreedesktopBin()
    {
        const auto system = QOperatingSystemVersion::currentType();
        return system != QOperatingSystemVersion::Windows && system != QOperatingSystemVersion::MacOS;
    }
    QString homeTrash() const { return sandbox->dataHome() + "/Trash"; }
    // The record of a file in the bin.
    static QString infoOf(const BinnedFile &binned)
    {
        // Two levels up from the binned file and down into info/: /x/Trash/files/a.txt gives
        // /x/Trash/info/a.txt.trashinfo. It starts from pathInBin, so it also holds for a bin on
        // another mount.
        return QFileInfo(QFileInfo(binned.pathInBin).path()).path() + "/info/"
            + QFileInfo(binned.pathInBin).fileName() + ".trashinfo";
    }
    // Puts XDG_DATA_HOME back as the sandbox set it, however the test ends.
    struct DataHomeGuard
    {
        // Read when the guard is built, so the guard has to stand before the qputenv that changes
        // the variable. The destructor also runs when a failed check or a skip returns early.
        const QByteArray previous = qgetenv("XDG_DATA_HOME");
        ~DataHomeGuard() { qputenv("XDG_DATA_HOME", previous); }
    };

    // Made once in initTestCase and kept to the end, so what one test leaves in the bin is still
    // there for the next.
    std::unique_ptr<TestSandbox> sandbox;
};

namespace {

// Unknown is an ordinary answer, not a failure: it covers a file that cannot be opened, a file
// system without an extent map, and a file without extents.
enum class Placement { Unknown, OnDisk, OnlyInMemory };

// Whether the file's bytes have their place on the disk, or still wait in
// memory for one (a delayed allocation, lost in a power cut), as the file
// system's extent map says; Unknown where it gives none.
Placement placementOf(const QString &path)
{
#ifdef Q_OS_LINUX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Placement::Unknown;
    // The map's head and room for a few extents behind it.
    alignas(
        struct fiemap) char buffer[sizeof(struct fiemap) + 8 * sizeof(struct fiemap_extent)] = {};
    auto *map = reinterpret_cast<struct fiemap *>(buffer);
    // The whole file is asked about. fm_flags stays 0 from the zeroed buffer, so FIEMAP_FLAG_SYNC
    // is not set: a sync here would give the file its place on the disk and hide the very state
    // being looked for.
    map->fm_length = FIEMAP_MAX_OFFSET;
    map->fm_extent_count = 8;
    const bool mapped = ::ioctl(fd, FS_IOC_FIEMAP, map) == 0;
    ::close(fd);
    // An empty file has no extents and ends here too, so only a file with content can give a
    // definite answer.
    if (!mapped || map->fm_mapped_extents == 0)
        return Placement::Unknown;
    // The kernel fills in no more extents than fm_extent_count, here 8, so the loop stays inside
    // the buffer. One extent without a place is enough to answer for the whole file.
    for (unsigned i = 0; i < map->fm_mapped_extents; ++i) {
        if (map->fm_extents[i].fe_flags & (FIEMAP_EXTENT_DELALLOC | FIEMAP_EXTENT_UNKNOWN))
            return Placement::OnlyInMemory;
    }
    return Placement::OnDisk;
#else
    Q_UNUSED(path);
    return Placement::Unknown;
#endif
}

} // namespace

QByteArray TestRecycleBin::contentOf(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so a comparison with non-empty text also proves
    // that the file is there.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestRecycleBin::initTestCase()
{
    sandbox = std::make_unique<TestSandbox>();
}

// The cases beyond these read and write the freedesktop.org trash, the bin
// on Linux; the shell's bin elsewhere keeps records of its own.
void TestRecycleBin::init()
{
    // Tests not named here are skipped where the bin is not the freedesktop one. A new test that
    // reads no records has to be added to the list to run on the other platforms.
    static const QStringList everywhere = {"refusesWhatIsNoRegularFile", "moveLandsOrLeavesTheFile"};
    if (!isFreedesktopBin() && !everywhere.contains(QLatin1String(QTest::currentTestFunction())))
        QSKIP("reads the freedesktop.org trash, which this platform's bin is not");
}

// On every platform a move either lands in the bin, the file gone from its
// place and found where the bin says, or leaves the file as it was.
void TestRecycleBin::moveLandsOrLeavesTheFile()
{
    const QString path = sandbox->makeFolder("lands") + "/报告.txt";
    QVERIFY(writeFile(path, "lands or stays"));

    BinnedFile binned;
    const bool moved = moveToRecycleBin(path, &binned);

    // Only a bin other than the freedesktop one may refuse the file here. A refusal by the
    // freedesktop bin passes this branch by and fails at the check below.
    if (!moved && !isFreedesktopBin()) {
        QCOMPARE(contentOf(path), QByteArray("lands or stays"));
        QSKIP("the shell's bin took no file (as under wine): the file stayed in place");
    }
    QVERIFY(moved);
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(binned.originalPath, path);
    QCOMPARE(contentOf(binned.pathInBin), QByteArray("lands or stays"));
    // Where the bin offers no way back, the test ends with the file still in it.
    if (canRestoreFromRecycleBin()) {
        QCOMPARE(restoreFromRecycleBin(binned), RestoreOutcome::Restored);
        QCOMPARE(contentOf(path), QByteArray("lands or stays"));
    }
}

// Must run first: the data folder does not exist yet, the case in which the
// toolkit alone drops the file into ./files of the working directory.
void TestRecycleBin::firstTrashMakesTheDataFolder()
{
#ifndef Q_OS_UNIX
    QSKIP("the freedesktop trash: on Windows the bin is the shell's, which says where each file went");
#endif
    // If this fails, something before this test has already made the folder, and the rest would no
    // longer show the first use of a bin.
    QVERIFY(!QFileInfo::exists(sandbox->dataHome()));
    const QString path = sandbox->makeFolder("first") + "/报告 1.txt";
    QVERIFY(writeFile(path, "first copy"));

    QVERIFY(moveToRecycleBin(path));

    QVERIFY(!QFileInfo::exists(path));
    // The bin is read by the test's own parser, not through a BinnedFile, so the record on the
    // disk is checked and not what the move says about itself.
    const QList<TrashedFile> trashed = trashedFiles(homeTrash());
    QCOMPARE(trashed.size(), 1);
    QCOMPARE(trashed.first().originalPath, path);
    QCOMPARE(contentOf(sandbox->trashFiles() + "/" + trashed.first().nameInBin),
             QByteArray("first copy"));
    QVERIFY(folderEntries(sandbox->workDir()).isEmpty());

    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
        | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // The mask drops the owner's bits and the rest must be zero: a data folder made with mode 0700
    // passes, one with 0755 fails on the read and execute bits of group and others.
    QCOMPARE(QFileInfo(sandbox->dataHome()).permissions() & others, QFile::Permissions());

    // Goes back through the test's own reader, which shows that the record alone is enough for
    // another program to restore the file.
    QVERIFY(restoreTrashedFile(homeTrash(), trashed.first()));
    QCOMPARE(contentOf(path), QByteArray("first copy"));
}

void TestRecycleBin::refusesWhatIsNoRegularFile_data()
{
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<bool>("makeFolder");
    QTest::newRow("folder") << "refused/folder" << true;
    QTest::newRow("missing file") << "refused/gone.txt" << false;
    QTest::newRow("empty path") << "" << false;
}

// A refusal has to leave no trace in any of three places: the bin, the folder itself and the
// working directory.
void TestRecycleBin::refusesWhatIsNoRegularFile()
{
    QFETCH(QString, relativePath);
    QFETCH(bool, makeFolder);
    // An empty relative path has to stay empty. Joined to the root it would name the sandbox
    // folder, which is the case of the folder row again.
    const QString path = relativePath.isEmpty() ? QString() : sandbox->root() + "/" + relativePath;
    // The file inside makes the folder exist, and its content shows at the end that the folder was
    // not emptied or moved.
    if (makeFolder)
        QVERIFY(writeFile(path + "/inside.txt", "kept"));
    // Earlier tests may have left files in the bin, so the list is compared with itself and not
    // with an empty one.
    const QStringList before = folderEntries(sandbox->trashFiles());

    QVERIFY(!moveToRecycleBin(path));

    QCOMPARE(folderEntries(sandbox->trashFiles()), before);
    if (makeFolder)
        QCOMPARE(contentOf(path + "/inside.txt"), QByteArray("kept"));
    QVERIFY(folderEntries(sandbox->workDir()).isEmpty());
}

// Two files of one name from different folders must get two names in the bin, each with a record
// that leads back to its own folder.
void TestRecycleBin::sameNameTwiceStaysRestorable()
{
#ifndef Q_OS_UNIX
    QSKIP("the freedesktop trash: on Windows the bin is the shell's, which says where each file went");
#endif
    const QString first = sandbox->makeFolder("twice/a") + "/same.bin";
    const QString second = sandbox->makeFolder("twice/b") + "/same.bin";
    QVERIFY(writeFile(first, "from a"));
    QVERIFY(writeFile(second, "from b"));
    const int binBefore = trashedFiles(homeTrash()).size();

    QVERIFY(moveToRecycleBin(first));
    QVERIFY(moveToRecycleBin(second));

    QVERIFY(!QFileInfo::exists(first));
    QVERIFY(!QFileInfo::exists(second));
    QList<TrashedFile> ours;
    // The bin is shared with the other tests, so our two entries are picked out by the path in
    // their records.
    for (const TrashedFile &file : trashedFiles(homeTrash())) {
        if (file.originalPath == first || file.originalPath == second)
            ours << file;
    }
    QCOMPARE(ours.size(), 2);
    // The check above finds our two records; this one shows that the moves added nothing besides
    // them.
    QCOMPARE(trashedFiles(homeTrash()).size(), binBefore + 2);
    QVERIFY(ours.at(0).nameInBin != ours.at(1).nameInBin);

    // The order of the entries does not matter here, as each goes back by its own record; the
    // contents below would show a mix-up.
    for (const TrashedFile &file : std::as_const(ours))
        QVERIFY(restoreTrashedFile(homeTrash(), file));
    QCOMPARE(contentOf(first), QByteArray("from a"));
    QCOMPARE(contentOf(second), QByteArray("from b"));
}

// A name in files/ without its record (another program's half-done move) is
// never replaced: the file goes in under another name, with a record of its own.
void TestRecycleBin::entryWithoutRecordIsNeverReplaced()
{
    // The name is now taken in files/ but free in info/, so a move that looked for a free name
    // among the records alone would replace this file.
    QVERIFY(writeFile(sandbox->trashFiles() + "/orphan.txt", "someone else's"));
    const QString path = sandbox->makeFolder("orphan") + "/orphan.txt";
    QVERIFY(writeFile(path, "ours"));

    BinnedFile binned;
    QVERIFY(moveToRecycleBin(path, &binned));

    QCOMPARE(contentOf(sandbox->trashFiles() + "/orphan.txt"), QByteArray("someone else's"));
    // A record under this name would tie the other program's file to our path, and a restore would
    // then bring back the wrong content.
    QVERIFY(!QFileInfo::exists(sandbox->trashInfo() + "/orphan.txt.trashinfo"));
    QVERIFY(binned.pathInBin != sandbox->trashFiles() + "/orphan.txt");
    QCOMPARE(contentOf(binned.pathInBin), QByteArray("ours"));
    QVERIFY(QFileInfo(infoOf(binned)).isFile());
    QCOMPARE(restoreFromRecycleBin(binned), RestoreOutcome::Restored);
    // Without a record nothing would ever take this file out of the bin, so the test removes it by
    // hand.
    QVERIFY(QFile::remove(sandbox->trashFiles() + "/orphan.txt"));
}

// Without a home trash the toolkit would report success and leave the file
// in ./files of the working directory; the file must stay put instead.
void TestRecycleBin::fileStaysWhenNoBinCanBeMade_data()
{
    QTest::addColumn<QString>("blockingFile");
    QTest::addColumn<QString>("dataHome");
    // A plain file stands where a folder is needed: in this row above the data folder, in the next
    // one at Trash itself, inside a data folder that does exist.
    QTest::newRow("data folder inside a file") << "blocked/file" << "blocked/file/data";
    QTest::newRow("Trash is a file") << "taken/data/Trash" << "taken/data";
}

void TestRecycleBin::fileStaysWhenNoBinCanBeMade()
{
    QFETCH(QString, blockingFile);
    QFETCH(QString, dataHome);
    QVERIFY(writeFile(sandbox->root() + "/" + blockingFile, "not a folder"));
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(sandbox->root() + "/" + dataHome));
    const QString path = sandbox->makeFolder(QTest::currentDataTag()) + "/keep.txt";
    QVERIFY(writeFile(path, "still here"));

    const bool moved = moveToRecycleBin(path);
    // The variable goes back before the first check, because a failing QVERIFY leaves the function
    // at once and the later tests would run with the blocked folder.
    qputenv("XDG_DATA_HOME", previous);

    QVERIFY(!moved);
    QCOMPARE(contentOf(path), QByteArray("still here"));
    QCOMPARE(folderEntries(sandbox->workDir()), QStringList());
}

void TestRecycleBin::failedMoveSaysWhy_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("why");
    // The texts are compared whole, so a changed wording in the bin has to be changed here too. A
    // read-only source folder and a read-only bin share one reason, since both come down to a
    // missing permission.
    QTest::newRow("file in a read-only folder") << "read-only folder"
                                                << "没有权限";
    QTest::newRow("read-only bin") << "read-only bin"
                                   << "没有权限";
    QTest::newRow("no bin can be made") << "no bin"
                                        << "此位置没有可用的回收站";
    QTest::newRow("file gone") << "gone"
                               << "文件已不存在";
}

// A move that leaves the file says why, in the words of the notice.
void TestRecycleBin::failedMoveSaysWhy()
{
#ifndef Q_OS_UNIX
    QSKIP("the freedesktop trash: the shell's bin is tested in tst_shellbin");
#else
    QFETCH(QString, change);
    QFETCH(QString, why);
    const QString root = sandbox->makeFolder("why-" + change);
    const QString folder = root + "/files here";
    const QString path = folder + "/副本.txt";
    QVERIFY(writeFile(path, "stays"));
    const QString dataHome = root + "/data";
    QVERIFY(QDir().mkpath(dataHome + "/Trash/files"));
    QVERIFY(QDir().mkpath(dataHome + "/Trash/info"));
    openUpForOthers(sandbox->root(), dataHome + "/Trash/files");
    openUpForOthers(sandbox->root(), dataHome + "/Trash/info");
    openUpForOthers(sandbox->root(), path);
    // Moving a file out of a folder or into one needs write permission on the folder, not on the
    // file, and 0555 takes that away. The file itself stays readable, so its content can be
    // checked later.
    if (change == "read-only folder")
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    else if (change == "read-only bin")
        QCOMPARE(::chmod(QFile::encodeName(dataHome + "/Trash/files").constData(), 0555), 0);
    else if (change == "no bin")
        QVERIFY(QDir(dataHome).removeRecursively() && writeFile(dataHome, "not a folder"));
    DataHomeGuard guard;
    // In the "no bin" case dataHome has just become a plain file, so no folder can be made at a
    // path below it.
    qputenv("XDG_DATA_HOME", QFile::encodeName(change == "no bin" ? dataHome + "/data" : dataHome));
    // The "gone" row asks for a name that was never written. The file at path stays out of it, so
    // the check of its content below holds for every row.
    const QString moving = change == "gone" ? folder + "/不在了.txt" : path;

    QString whyNot;
    bool moved = false;
    {
        // Root is not stopped by the 0555 modes set above, so the move has to run without that
        // privilege. The block ends before the folder is made writable again and the results are
        // read.
        UnprivilegedScope unprivileged;
        moved = moveToRecycleBin(moving, nullptr, &whyNot);
    }
    ::chmod(QFile::encodeName(folder).constData(), 0700);

    QVERIFY(!moved);
    QCOMPARE(whyNot, why);
    QCOMPARE(contentOf(path), QByteArray("stays"));
    QCOMPARE(folderEntries(sandbox->workDir()), QStringList());
#endif
}

void TestRecycleBin::restorePutsBackAndDropsRecord()
{
#ifndef Q_OS_UNIX
    QSKIP("the freedesktop trash: on Windows the bin is the shell's, which says where each file went");
#endif
    // The space, the percent sign and the Chinese characters all need encoding in the record, so a
    // restore to this very path shows that writing and reading the record agree.
    const QString path = sandbox->makeFolder("restore") + "/a b%c 文件.txt";
    QVERIFY(writeFile(path, "back again"));
    BinnedFile binned;
    QVERIFY(moveToRecycleBin(path, &binned));
    const QString inBin = binned.pathInBin;
    QCOMPARE(binned.originalPath, path);
    QVERIFY(QFileInfo(inBin).isFile());
    // The file lies directly in files/, which is what lets its record be found by file name alone
    // on the next line.
    QCOMPARE(QFileInfo(inBin).path(), sandbox->trashFiles());
    const QString info = sandbox->trashInfo() + "/" + QFileInfo(inBin).fileName() + ".trashinfo";
    QVERIFY(QFileInfo(info).isFile());

    QCOMPARE(restoreFromRecycleBin(binned), RestoreOutcome::Restored);

    QCOMPARE(contentOf(path), QByteArray("back again"));
    QVERIFY(!QFileInfo::exists(inBin));
    QVERIFY(!QFileInfo::exists(info));
}

// Whatever stands in the way, the file stays in the bin with its record and
// nothing at the original place is touched.
void TestRecycleBin::restoreLeavesAlone_data()
{
    QTest::addColumn<QString>("hindrance");
    QTest::addColumn<RestoreOutcome>("outcome");
    QTest::newRow("place taken by a file") << "file" << RestoreOutcome::PlaceTaken;
    // QFileInfo::exists follows links and says false for a dangling one, so a restore that relied
    // on such a test would take this place for free.
    QTest::newRow("place taken by a dangling link") << "link" << RestoreOutcome::PlaceTaken;
    QTest::newRow("record names another path") << "other path" << RestoreOutcome::RecordMismatch;
    QTest::newRow("record gone") << "no record" << RestoreOutcome::RecordMismatch;
    QTest::newRow("gone from the bin") << "emptied" << RestoreOutcome::NotInBin;
}

void TestRecycleBin::restoreLeavesAlone()
{
    QFETCH(QString, hindrance);
    QFETCH(RestoreOutcome, outcome);
#ifndef Q_OS_UNIX
    QSKIP("the freedesktop trash: on Windows the bin is the shell's, which says where each file went");
#endif
    const QString folder = sandbox->makeFolder(QStringLiteral("hindered/") + QTest::currentDataTag());
    const QString path = folder + "/copy.txt";
    QVERIFY(writeFile(path, "trashed copy"));
    BinnedFile binned;
    QVERIFY(moveToRecycleBin(path, &binned));
    const QString inBin = binned.pathInBin;
    const QString info = sandbox->trashInfo() + "/" + QFileInfo(inBin).fileName() + ".trashinfo";
    const QString elsewhere = folder + "/elsewhere.txt";
    // Each branch spoils one thing after the move has succeeded. The rewritten record is well
    // formed and wrong only in the path it names; a record or a binned file that has to go is
    // renamed into the test's folder.
    if (hindrance == "file")
        QVERIFY(writeFile(path, "new file"));
    else if (hindrance == "link")
        QVERIFY(QFile::link(folder + "/nowhere", path));
    else if (hindrance == "other path")
        QVERIFY(writeFile(info, "[Trash Info]\nPath=" + QUrl::toPercentEncoding(elsewhere, "/")
                                    + "\nDeletionDate=2026-01-01T00:00:00\n"));
    else if (hindrance == "no record")
        QVERIFY(QFile::rename(info, folder + "/record"));
    else if (hindrance == "emptied")
        QVERIFY(QFile::rename(inBin, folder + "/emptied"));
    // Taken after the hindrance, since two of them change the record. A record that is gone reads
    // as empty both here and after the restore, so the comparison also shows that none was written
    // anew.
    const QByteArray recordBefore = contentOf(info);

    QCOMPARE(restoreFromRecycleBin(binned), outcome);

    // What the hindrance put in place must still be there. In the other cases nothing may have
    // appeared, and isSymLink is asked as well because exists is false for a dangling link.
    if (hindrance == "file")
        QCOMPARE(contentOf(path), QByteArray("new file"));
    else if (hindrance == "link")
        QVERIFY(QFileInfo(path).isSymLink());
    else
        QVERIFY(!QFileInfo::exists(path) && !QFileInfo(path).isSymLink());
    // A restore that trusted the changed record would have put the file here.
    QVERIFY(!QFileInfo::exists(elsewhere));
    QCOMPARE(contentOf(info), recordBefore);
    if (hindrance != "emptied")
        QCOMPARE(contentOf(inBin), QByteArray("trashed copy"));
}

// Path= percent-encoded, so that a newline or a percent sign survives; a
// record written as it is, as Qt 6.4 writes it, is read all the same.
void TestRecycleBin::recordIsPercentEncoded_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("encodedName");
    QTest::addColumn<bool>("rawRecord");
    QTest::newRow("newline") << "two\nlines.txt" << QByteArray("two%0Alines.txt") << false;
    // The percent sign becomes %25, so that the %c of the name is not taken for an escape when the
    // record is read. Each Chinese character is three bytes in UTF-8, and each byte is written on
    // its own: 文 is E6 96 87 and gives %E6%96%87.
    QTest::newRow("space, percent, Chinese") << "a b%c 文件.txt"
                                             << QByteArray("a%20b%25c%20%E6%96%87%E4%BB%B6.txt")
                                             << false;
    // No encoded form is given, because the test overwrites the record in this row and never
    // compares it.
    QTest::newRow("a record written as it is") << "a b%c 文件.txt" << QByteArray() << true;
}

void TestRecycleBin::recordIsPercentEncoded()
{
#ifndef Q_OS_UNIX
    QSKIP("the freedesktop trash: on Windows the bin is the shell's, which says where each file went");
#else
    QFETCH(QString, name);
    QFETCH(QByteArray, encodedName);
    QFETCH(bool, rawRecord);
    const QString folder = sandbox->makeFolder(QStringLiteral("encoded/") + QTest::currentDataTag());
    const QString path = folder + "/" + name;
    QVERIFY(writeFile(path, "encoded"));
    BinnedFile binned;
    QVERIFY(moveToRecycleBin(path, &binned));
    const QString info = infoOf(binned);
    const QList<QByteArray> lines = contentOf(info).split('\n');
    QCOMPARE(lines.value(0), QByteArray("[Trash Info]"));
    // The path goes in as plain bytes. Its percent sign is followed by "c" and a space, which is
    // no valid escape, and the restore below must still see that the record names this path.
    if (rawRecord) {
        QVERIFY(writeFile(info, "[Trash Info]\nPath=" + QFile::encodeName(path)
                                    + "\nDeletionDate=2026-01-01T00:00:00\n"));
    } else {
        // The slash is excluded from the encoding, so the folder keeps its separators and only the
        // names between them are encoded.
        QCOMPARE(lines.value(1),
                 "Path=" + QUrl::toPercentEncoding(folder, "/") + "/" + encodedName);
        QVERIFY(lines.value(2).startsWith("DeletionDate="));
        // "DeletionDate=" is 13 characters long, and the rest is the time. An ISO time without a
        // zone is read as local time, which is what currentDateTime gives.
        QCOMPARE(QDateTime::fromString(QString::fromLatin1(lines.value(2).mid(13)), Qt::ISODate)
                     .secsTo(QDateTime::currentDateTime()) < 60,
                 true);
    }
    QCOMPARE(trashedFiles(homeTrash()).size() > 0, true);

    QCOMPARE(restoreFromRecycleBin(binned), RestoreOutcome::Restored);

    QCOMPARE(contentOf(path), QByteArray("encoded"));
    QVERIFY(!QFileInfo::exists(info));
#endif
}

// Qt 6.4 retried for ever where NAME.trashinfo would pass the name limit.
void TestRecycleBin::longNamesMoveInBoundedTime_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("copies");
    // 242 and 4 make 246 bytes, and .trashinfo adds 10: 256 is one more than the 255 a file name
    // may have, so this is the shortest name whose record cannot simply carry it.
    QTest::newRow("246 bytes") << QString(242, 'n') + ".txt" << 1;
    QTest::newRow("255 bytes") << QString(251, 'n') + ".txt" << 1;
    // 237, 4 and 10 make 251 bytes, so the record name fits for the first copy. The second needs a
    // different name and has just 4 bytes to spare for it.
    QTest::newRow("241 bytes, twice") << QString(237, 'w') + ".txt" << 2;
    // Each character takes 3 bytes in UTF-8, so the name has 240 bytes, and 250 with .trashinfo.
    // The limit counts bytes, so a length taken in characters would be far off.
    QTest::newRow("80 Chinese characters") << QString(80, QChar(0x6587)) << 2;
}

void TestRecycleBin::longNamesMoveInBoundedTime()
{
#ifndef Q_OS_UNIX
    QSKIP("the freedesktop trash: on Windows the bin is the shell's, which says where each file went");
#else
    QFETCH(QString, name);
    QFETCH(int, copies);
    QList<BinnedFile> moved;
    for (int copy = 0; copy < copies; ++copy) {
        // Each copy has a folder of its own, so both can go back later; in one shared folder the
        // second restore would find its place taken.
        const QString folder = sandbox->makeFolder(
            QStringLiteral("long/%1/%2").arg(QTest::currentDataTag()).arg(copy));
        const QString path = folder + "/" + name;
        QVERIFY(writeFile(path, "copy " + QByteArray::number(copy)));
        BinnedFile binned;
        QVERIFY(moveToRecycleBin(path, &binned));
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(QFileInfo(binned.pathInBin).isFile());
        QVERIFY(QFileInfo(infoOf(binned)).isFile());
        moved << binned;
    }
    // Measured in encoded bytes and over the whole bin: a name that passes 255 bytes together with
    // .trashinfo could have no record beside it.
    for (const TrashedFile &file : trashedFiles(homeTrash()))
        QVERIFY(QFile::encodeName(file.nameInBin + ".trashinfo").size() <= 255);
    for (int copy = 0; copy < copies; ++copy) {
        QCOMPARE(restoreFromRecycleBin(moved.at(copy)), RestoreOutcome::Restored);
        // Every copy has its own text, so two entries of similar name that were swapped on the way
        // back would show here.
        QCOMPARE(contentOf(moved.at(copy).originalPath), "copy " + QByteArray::number(copy));
    }
#endif
}

// A move counts only with a record written in full; otherwise nothing moves
// and no empty record is left behind.
void TestRecycleBin::fullDiskLeavesTheFileInPlace_data()
{
    QTest::addColumn<QByteArray>("options");
    QTest::newRow("no space left") << QByteArray("size=4m");
    // Here bytes are plentiful but the mount holds only 24 inodes, so it is the making of a new
    // file that fails, not the writing into it.
    QTest::newRow("no free inodes") << QByteArray("size=16m,nr_inodes=24");
}

void TestRecycleBin::fullDiskLeavesTheFileInPlace()
{
#ifndef Q_OS_UNIX
    QSKIP("the freedesktop trash: on Windows the bin is the shell's, which says where each file went");
#else
    QFETCH(QByteArray, options);
    // The hash of the options gives each row a mount folder of its own.
    const ScratchMount disk(sandbox->root() + "/full-" + QString::number(qHash(options)), options);
    if (!disk.isMounted())
        QSKIP("a tmpfs cannot be mounted here (needs root)");
    const DataHomeGuard guard;
    // The bin lies on the same small disk as the files, so the records have to be written to the
    // disk that is about to be full.
    qputenv("XDG_DATA_HOME", QFile::encodeName(disk.path() + "/data"));
    const QString folder = disk.path() + "/files";
    QStringList paths;
    for (int i = 0; i < 3; ++i) {
        paths << folder + QStringLiteral("/copy %1.txt").arg(i);
        QVERIFY(writeFile(paths.last(), "copy " + QByteArray::number(i)));
    }
    // This move is made while there is still room. The trash folders exist afterwards, so the
    // later moves fail at the record and not at the making of the bin.
    QVERIFY(moveToRecycleBin(paths.at(0)));
    const QString trash = disk.path() + "/data/Trash";
    QCOMPARE(trashedFiles(trash).size(), 1);
    disk.fill();

    QVERIFY(!moveToRecycleBin(paths.at(1)));
    QVERIFY(!moveToRecycleBin(paths.at(2)));

    QCOMPARE(contentOf(paths.at(1)), QByteArray("copy 1"));
    QCOMPARE(contentOf(paths.at(2)), QByteArray("copy 2"));
    // The one entry on each side belongs to the first file. A half-done move would show as a
    // second entry in files/, an abandoned record as a second one in info/.
    QCOMPARE(folderEntries(trash + "/files").size(), 1);
    QCOMPARE(folderEntries(trash + "/info").size(), 1);
    QCOMPARE(trashedFiles(trash).first().originalPath, paths.at(0));
#endif
}

// Whichever bin holds the file, a folder gone since is no reason to forget
// it: it stays in the bin for another try, which works once the folder is back.
void TestRecycleBin::goneFolderKeepsTheFileInEveryBin_data()
{
    QTest::addColumn<bool>("otherFileSystem");
    QTest::newRow("home bin") << false;
    QTest::newRow("bin at the top of another file system") << true;
}

void TestRecycleBin::goneFolderKeepsTheFileInEveryBin()
{
#ifndef Q_OS_UNIX
    QSKIP("the freedesktop trash: on Windows the bin is the shell's, which says where each file went");
#else
    QFETCH(bool, otherFileSystem);
    std::unique_ptr<ScratchMount> disk;
    QString base = sandbox->makeFolder("gone-home");
    if (otherFileSystem) {
        disk = std::make_unique<ScratchMount>(sandbox->root() + "/gone-mount", "size=4m");
        if (!disk->isMounted())
            QSKIP("a tmpfs cannot be mounted here (needs root)");
        base = disk->path();
    }
    const QString folder = base + "/目录";
    const QString path = folder + "/copy.txt";
    QVERIFY(writeFile(path, "kept in the bin"));
    BinnedFile binned;
    QVERIFY(moveToRecycleBin(path, &binned));
    // The bin at the top of a mount has a name that begins with a dot, so it is listed only with
    // QDir::Hidden. The home row expects none, which shows that its file really went to the home
    // bin.
    const QStringList topTrashes = QDir(base).entryList({".Trash-*"}, QDir::Dirs | QDir::Hidden);
    QCOMPARE(topTrashes.size(), otherFileSystem ? 1 : 0);
    const QString trash = otherFileSystem ? base + "/" + topTrashes.first() : homeTrash();
    QCOMPARE(QFileInfo(binned.pathInBin).path(), trash + "/files");
    QString recorded;
    // The home bin can hold files of other tests, so the entry is looked up by its name in the
    // bin.
    for (const TrashedFile &file : trashedFiles(trash)) {
        if (file.nameInBin == QFileInfo(binned.pathInBin).fileName())
            recorded = file.originalPath;
    }
    // Relative to the top of the mount there, as the trash rules say.
    QCOMPARE(recorded, otherFileSystem ? QStringLiteral("目录/copy.txt") : path);
    // Kept as bytes, to show after the failed restore that the record was neither dropped nor
    // rewritten.
    const QByteArray record = contentOf(infoOf(binned));
    QVERIFY(QDir().rename(folder, folder + ".renamed"));

    // The file and its record are both in order and only the folder is missing, so the outcome is
    // Failed and not NotInBin or RecordMismatch.
    QCOMPARE(restoreFromRecycleBin(binned), RestoreOutcome::Failed);

    QCOMPARE(contentOf(binned.pathInBin), QByteArray("kept in the bin"));
    QCOMPARE(contentOf(infoOf(binned)), record);
    // The restore must not make the missing folder itself; if it did, the rename on the next line
    // would have no free place either.
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(QDir().rename(folder + ".renamed", folder));
    QCOMPARE(restoreFromRecycleBin(binned), RestoreOutcome::Restored);
    QCOMPARE(contentOf(path), QByteArray("kept in the bin"));
    QVERIFY(!QFileInfo::exists(infoOf(binned)));
#endif
}

// A link put where the folder was, or where a folder above it was, leads
// elsewhere: the file stays in the bin and nothing lands at the link's target.
void TestRecycleBin::restoreNeverFollowsALinkInPlaceOfTheFolder_data()
{
    QTest::addColumn<QString>("replaced");
    QTest::newRow("the folder") << "top/folder";
    QTest::newRow("a folder above it") << "top";
}

void TestRecycleBin::restoreNeverFollowsALinkInPlaceOfTheFolder()
{
#ifndef Q_OS_UNIX
    QSKIP("the freedesktop trash: on Windows the bin is the shell's, which says where each file went");
#else
    QFETCH(QString, replaced);
    const QString base = sandbox->makeFolder(QStringLiteral("linked/") + QTest::currentDataTag());
    const QString path = base + "/top/folder/copy.txt";
    QVERIFY(writeFile(path, "trashed"));
    BinnedFile binned;
    QVERIFY(moveToRecycleBin(path, &binned));
    const QString elsewhere = sandbox->makeFolder(QStringLiteral("linked-target/")
                                                  + QTest::currentDataTag());
    // The target gets a folder of the same name, so that base/top/folder still resolves when top
    // is the part that becomes a link.
    QDir().mkpath(elsewhere + "/folder");
    const QString swapped = base + "/" + replaced;
    QVERIFY(QDir().rename(swapped, swapped + ".moved"));
    // In both rows base/top/folder now leads to elsewhere/folder. The next check confirms that it
    // passes for an ordinary folder, so a restore that followed links would succeed and put the
    // file there.
    QVERIFY(QFile::link(replaced == "top" ? elsewhere : elsewhere + "/folder", swapped));
    QVERIFY(QFileInfo(QFileInfo(path).path()).isDir());

    QCOMPARE(restoreFromRecycleBin(binned), RestoreOutcome::Failed);

    QVERIFY(folderEntries(elsewhere + "/folder").isEmpty());
    QCOMPARE(contentOf(binned.pathInBin), QByteArray("trashed"));
    QVERIFY(QFileInfo(infoOf(binned)).isFile());
    // This removes the link and not the folder behind it, which frees the name for the real folder
    // to return.
    QVERIFY(QFile::remove(swapped));
    QVERIFY(QDir().rename(swapped + ".moved", swapped));
    QCOMPARE(restoreFromRecycleBin(binned), RestoreOutcome::Restored);
    QCOMPARE(contentOf(path), QByteArray("trashed"));
#endif
}

#ifdef Q_OS_UNIX
namespace {

// The folder at an absolute path of any length, opened from the root one
// name at a time, links not followed; -1 when it cannot be.
int openByNames(const QString &path)
{
    // One name per call keeps every call far below PATH_MAX, which a single open of the whole path
    // could pass. The path has to be absolute, since its first character is dropped, and the
    // descriptor returned is the caller's to close.
    int at = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const QString &name : path.mid(1).split('/', Qt::SkipEmptyParts)) {
        const int next = ::openat(at, QFile::encodeName(name).constData(),
                                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(at);
        // The folder above is closed by now whether or not the step worked, so one descriptor is
        // open at a time and none is left behind on a failure.
        at = next;
        if (at < 0)
            break;
    }
    return at;
}

} // namespace
#endif

void TestRecycleBin::longPathGoesAndComesBack_data()
{
    QTest::addColumn<QString>("replaced");
    QTest::newRow("nothing") << "";
    // A link in place of the deepest folder, or of one near the top: the
    // file stays in the bin until the folder is back.
    QTest::newRow("the folder") << "folder";
    QTest::newRow("a folder above it") << "top";
}

// A file past PATH_MAX, 45 folders of 100-byte names down: it goes to the
// bin with a record naming its whole path, and comes back only into the
// very folder it left.
void TestRecycleBin::longPathGoesAndComesBack()
{
#ifndef Q_OS_UNIX
    QSKIP("the freedesktop trash: on Windows the bin is the shell's, which says where each file went");
#else
    QFETCH(QString, replaced);
    const QString base = sandbox->makeFolder(QStringLiteral("long/") + QTest::currentDataTag());
    QVERIFY(QDir().mkpath(base + "/top"));
    QString folder = base + "/top";
    // From here the tree is built relative to an open folder, because calls that take the whole
    // path would stop working once it passes PATH_MAX.
    int at = openByNames(folder);
    for (int level = 0; at >= 0 && level < 45; ++level) {
        // The level and 98 letters make 99 bytes for levels 0 to 9 and 100 from 10 on. With a
        // slash each, the 45 names add 10 * 100 + 35 * 101 = 4535 bytes, which is past the 4096 of
        // Linux.
        const QByteArray name = QByteArray::number(level) + QByteArray(98, 'l');
        QCOMPARE(::mkdirat(at, name.constData(), 0755), 0);
        const int next = ::openat(at, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(at);
        at = next;
        folder += "/" + QString::fromLatin1(name);
    }
    QVERIFY(at >= 0);
    QCOMPARE(::mkdirat(at, "folder", 0755), 0);
    // The last of the long-named folders, kept because the swap below renames "folder" inside it.
    const QString parent = folder;
    folder += "/folder";
    {
        const int fd = ::openat(at, "folder/copy.txt", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "deep", 4), ssize_t(4));
        ::close(fd);
    }
    ::close(at);
    const QString path = folder + "/copy.txt";
    // Checks the set-up itself: with a shorter path the ordinary calls would do, and the test
    // would pass without showing anything.
    QVERIFY(QFile::encodeName(path).size() > PATH_MAX);

    BinnedFile binned;
    QVERIFY(moveToRecycleBin(path, &binned));
    QCOMPARE(binned.realFolder, folder);
    QCOMPARE(contentOf(binned.pathInBin), QByteArray("deep"));
    const QList<TrashedFile> trashed = trashedFiles(sandbox->dataHome() + "/Trash");
    QVERIFY(std::any_of(trashed.begin(), trashed.end(),
                        [&](const TrashedFile &file) { return file.originalPath == path; }));

    if (!replaced.isEmpty()) {
        const QString elsewhere = sandbox->makeFolder(QStringLiteral("long-target/")
                                                      + QTest::currentDataTag());
        // The folder that directly holds the name to be replaced: top lies in base, and the
        // deepest folder lies in parent.
        const QString above = replaced == "top" ? base : parent;
        const int fd = openByNames(above);
        QVERIFY(fd >= 0);
        const QByteArray name = QFile::encodeName(replaced);
        // The rename and the link work on a single name inside the open folder, since the full
        // path of the deepest folder is too long to be passed to a call.
        QCOMPARE(::renameat(fd, name.constData(), fd, (name + ".moved").constData()), 0);
        QCOMPARE(::symlinkat(QFile::encodeName(elsewhere).constData(), fd, name.constData()), 0);
        QCOMPARE(restoreFromRecycleBin(binned), RestoreOutcome::Failed);
        QCOMPARE(contentOf(binned.pathInBin), QByteArray("deep"));
        QVERIFY(folderEntries(elsewhere).isEmpty());
        // With flags 0 unlinkat removes the link itself, so the folder set aside can take its name
        // back.
        QCOMPARE(::unlinkat(fd, name.constData(), 0), 0);
        QCOMPARE(::renameat(fd, (name + ".moved").constData(), fd, name.constData()), 0);
        ::close(fd);
    }
    QCOMPARE(restoreFromRecycleBin(binned), RestoreOutcome::Restored);
    // The result is looked at through a descriptor for the same reason; the 4 bytes expected below
    // are those of "deep".
    const int back = openByNames(folder);
    QVERIFY(back >= 0);
    struct stat st;
    QCOMPARE(::fstatat(back, "copy.txt", &st, 0), 0);
    QCOMPARE(qint64(st.st_size), qint64(4));
    ::close(back);
    // The tree goes here, relative to its base, so that no folder with paths past PATH_MAX is left
    // for the sandbox to clear.
    removeTreeAt(AT_FDCWD, QFile::encodeName(base).constData());
#endif
}

// The base directory rules ignore a relative $XDG_DATA_HOME: the bin is
// ~/.local/share/Trash, not a folder under the working directory.
void TestRecycleBin::relativeDataHomeIsIgnored()
{
#ifndef Q_OS_UNIX
    QSKIP("the freedesktop trash: on Windows the bin is the shell's, which says where each file went");
#else
    const DataHomeGuard guard;
    // Were this value used, the bin would appear under the working directory, and the check that
    // workDir is empty would fail.
    qputenv("XDG_DATA_HOME", "relative/data");
    const QString path = sandbox->makeFolder("relative") + "/copy.txt";
    QVERIFY(writeFile(path, "to the home bin"));

    BinnedFile binned;
    QVERIFY(moveToRecycleBin(path, &binned));

    const QString trash = sandbox->home() + "/.local/share/Trash";
    QCOMPARE(QFileInfo(binned.pathInBin).path(), trash + "/files");
    // The count can be exact although other tests leave files in their bin, because this one is a
    // different folder.
    QCOMPARE(trashedFiles(trash).size(), 1);
    QCOMPARE(trashedFiles(trash).first().originalPath, path);
    QVERIFY(folderEntries(sandbox->workDir()).isEmpty());
    QCOMPARE(restoreFromRecycleBin(binned), RestoreOutcome::Restored);
#endif
}

// The walk follows links, so a row may be a link to a file: the move sends
// the link itself (its target stays), and undo must bring that link back.
void TestRecycleBin::linkRowComesBackAsALink()
{
    const QString folder = sandbox->makeFolder("link-row");
    QVERIFY(writeFile(folder + "/target.txt", "target"));
    QVERIFY(QFile::link(folder + "/target.txt", folder + "/link.txt"));

    BinnedFile binned;
    QVERIFY(moveToRecycleBin(folder + "/link.txt", &binned));
    // isSymLink looks at the entry itself, so a move that had put a copy of the target into the
    // bin would fail here.
    QVERIFY(QFileInfo(binned.pathInBin).isSymLink());
    QCOMPARE(contentOf(folder + "/target.txt"), QByteArray("target"));

    QCOMPARE(restoreFromRecycleBin(binned), RestoreOutcome::Restored);
    QVERIFY(QFileInfo(folder + "/link.txt").isSymLink());
    // Reading goes through the link, so this shows that it leads to its target again and is not
    // dangling.
    QCOMPARE(contentOf(folder + "/link.txt"), QByteArray("target"));
    QVERIFY(!QFileInfo::exists(infoOf(binned)));
}

// A record left in memory when its file has moved is an empty record after a
// power cut, and the file invisible in the bin's views: a move counts only
// once its record has its place on the disk.
void TestRecycleBin::recordsAreOnTheDiskOnceMoved_data()
{
    QTest::addColumn<int>("files");
    QTest::newRow("one file") << 1;
    QTest::newRow("a batch") << 100;
}

void TestRecycleBin::recordsAreOnTheDiskOnceMoved()
{
    QFETCH(int, files);
    const QString folder =
        sandbox->makeFolder(QStringLiteral("durable/") + QTest::currentDataTag());
    QStringList paths;
    for (int i = 0; i < files; ++i) {
        paths << folder + QStringLiteral("/copy %1.txt").arg(i);
        QVERIFY(writeFile(paths.last(), "durable"));
    }
    // A file written a moment ago and not synced should still wait for its place. Where the map
    // does not show that, it could not tell a synced record from an unsynced one either, and the
    // test would pass without proving anything.
    if (placementOf(paths.first()) != Placement::OnlyInMemory)
        QSKIP("this file system shows no delayed allocation (its extent map is not ext4's)");

    QList<BinnedFile> binned;
    const QList<bool> moved = moveAllToRecycleBin(paths, &binned);

    QCOMPARE(moved, QList<bool>(files, true));
    // Only the records are asked about: they are new files, while the moved files were there
    // before.
    for (const BinnedFile &file : std::as_const(binned))
        QCOMPARE(placementOf(infoOf(file)), Placement::OnDisk);
    // Puts everything back, so that the batch of 100 does not stay in the bin that later tests
    // list.
    for (const BinnedFile &file : std::as_const(binned))
        QCOMPARE(restoreFromRecycleBin(file), RestoreOutcome::Restored);
}

// Each path of a batch moves or stays on its own: a missing one, a folder
// and two of one name beside files that go.
void TestRecycleBin::batchMovesEachOrLeavesIt()
{
    const QString folder = sandbox->makeFolder("batch");
    QVERIFY(writeFile(folder + "/a/same.txt", "a"));
    QVERIFY(writeFile(folder + "/b/same.txt", "b"));
    QVERIFY(writeFile(folder + "/dir/inside.txt", "inside"));
    const QStringList paths = {folder + "/a/same.txt", folder + "/missing.txt", folder + "/dir",
                               folder + "/b/same.txt"};

    QList<BinnedFile> binned;
    const QList<bool> moved = moveAllToRecycleBin(paths, &binned);

    // The answers go by position: the file in a/ moves, the missing path and the folder stay, and
    // the file in b/ still moves after the two refusals.
    QCOMPARE(moved, QList<bool>({true, false, false, true}));
    // A path that stayed has an entry as well, with an empty pathInBin, so one index fits paths,
    // moved and binned alike.
    QCOMPARE(binned.size(), paths.size());
    QVERIFY(binned.at(1).pathInBin.isEmpty() && binned.at(2).pathInBin.isEmpty());
    QVERIFY(binned.at(0).pathInBin != binned.at(3).pathInBin);
    QCOMPARE(contentOf(binned.at(0).pathInBin), QByteArray("a"));
    QCOMPARE(contentOf(binned.at(3).pathInBin), QByteArray("b"));
    QCOMPARE(contentOf(folder + "/dir/inside.txt"), QByteArray("inside"));
    // The two that moved. Each must return to its own folder, although both are called same.txt
    // and one of them got another name in the bin.
    for (const int i : {0, 3}) {
        QCOMPARE(binned.at(i).originalPath, paths.at(i));
        QCOMPARE(restoreFromRecycleBin(binned.at(i)), RestoreOutcome::Restored);
        QCOMPARE(contentOf(paths.at(i)), i == 0 ? QByteArray("a") : QByteArray("b"));
    }
}

// The gate is asked for each file right before its own move, after the
// files before it went: a file it refuses stays, and leaves no record behind.
void TestRecycleBin::gateAskedRightBeforeEachMove()
{
    const QString folder = sandbox->makeFolder("gate");
    QStringList paths;
    for (int i = 0; i < 3; ++i) {
        paths << folder + QStringLiteral("/copy %1.txt").arg(i);
        QVERIFY(writeFile(paths.last(), "gate " + QByteArray::number(i)));
    }
    // The bin is shared, so the records are counted as a difference from this number.
    const int recordsBefore = int(folderEntries(sandbox->trashInfo()).size());
    QList<qsizetype> asked;
    QList<bool> goneWhenAsked;

    QList<BinnedFile> binned;
    const QList<bool> moved = moveAllToRecycleBin(paths, &binned, [&](qsizetype index) {
        asked << index;
        // Index 0 has no file before it and gives false. At index 1 copy 0 has already gone, which
        // gives true. At index 2 copy 1 is still there, because the gate refused it, and that
        // gives false again.
        goneWhenAsked << (index > 0 && !QFileInfo::exists(paths.at(index - 1)));
        return index != 1;
    });

    QCOMPARE(moved, QList<bool>({true, false, true}));
    QCOMPARE(asked, QList<qsizetype>({0, 1, 2}));
    QCOMPARE(goneWhenAsked, QList<bool>({false, true, false}));
    QCOMPARE(contentOf(paths.at(1)), QByteArray("gate 1"));
    QVERIFY(binned.at(1).pathInBin.isEmpty());
    // Two more, for files 0 and 2: a record that was made for file 1 before the gate refused it
    // must have been taken away.
    QCOMPARE(int(folderEntries(sandbox->trashInfo()).size()), recordsBefore + 2);
    for (const int i : {0, 2})
        QCOMPARE(restoreFromRecycleBin(binned.at(i)), RestoreOutcome::Restored);
}

namespace {

// The hook is handed nothing but the path, so the test leaves the kind of swap here before it
// installs the hook.
QString swapKind;

// Another program between the check and the move: the file goes aside and
// something else takes its name.
void swapBeforeTheMove(const QString &path)
{
    // A failing QVERIFY returns from this function only and the move then goes on, but the failure
    // still counts against the running test.
    QVERIFY(QFile::rename(path, path + ".aside"));
    if (swapKind == "folder")
        QVERIFY(writeFile(path + "/inside.txt", "folder"));
    else if (swapKind == "link")
        QVERIFY(QFile::link(path + ".aside", path));
    else
        QVERIFY(writeFile(path, "another file"));
}

} // namespace

// Whatever took the file's name between the check and the move is not what
// was checked: it stays in its place, and the bin keeps nothing of it.
void TestRecycleBin::somethingPutInPlaceOfTheFileStays_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a folder") << "folder";
    // The link leads to the very file that was checked, so a second look that follows links would
    // find nothing changed.
    QTest::newRow("a link to the file") << "link";
    QTest::newRow("another file") << "file";
}

void TestRecycleBin::somethingPutInPlaceOfTheFileStays()
{
    QFETCH(QString, kind);
    const QString path = sandbox->makeFolder(QStringLiteral("swapped/") + QTest::currentDataTag())
        + "/copy.txt";
    QVERIFY(writeFile(path, "checked"));
    // Both folders are listed, since an abandoned move could leave the swapped thing in files/ or
    // a record in info/.
    const QStringList filesBefore = folderEntries(sandbox->trashFiles());
    const QStringList infoBefore = folderEntries(sandbox->trashInfo());
    swapKind = kind;
    setBinMoveHook(&swapBeforeTheMove);

    const bool moved = moveToRecycleBin(path);
    // Taken away before the first check: a failing check returns at once, and the hook would then
    // swap the files of later moves.
    setBinMoveHook(nullptr);

    QVERIFY(!moved);
    QCOMPARE(folderEntries(sandbox->trashFiles()), filesBefore);
    QCOMPARE(folderEntries(sandbox->trashInfo()), infoBefore);
    // The checked file must still be whole under the name the hook gave it, whatever became of the
    // thing in its place.
    QCOMPARE(contentOf(path + ".aside"), QByteArray("checked"));
    if (kind == "folder")
        QCOMPARE(contentOf(path + "/inside.txt"), QByteArray("folder"));
    else if (kind == "link")
        QVERIFY(QFileInfo(path).isSymLink());
    else
        QCOMPARE(contentOf(path), QByteArray("another file"));
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestRecycleBin)
#include "tst_recyclebin.moc"
