/*
 * Moves real files into a trash folder inside a sandbox and brings them back, checking both the
 * files and the records that tell where they came from. A trashed file has two halves, the content
 * under the trash's files folder and a .trashinfo record under its info folder, and the tests
 * follow both. They share one sandbox and thus one home trash, found through XDG_DATA_HOME, so
 * what one test leaves in the bin is there for the next. The first test needs a data folder that
 * does not exist yet and must stay ahead of the others. Several tests also check that the working
 * directory stays empty, since a failed move could drop the file there.
 */
#include "recyclebin.h"
#include "testsandbox.h"
#include "trashedfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QtTest>

#include <memory>

// Qt Test runs the slots in the order they are declared here, so moving a declaration changes
// which test finds the untouched sandbox.
class TestRecycleBin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void firstTrashMakesTheDataFolder();
    void refusesWhatIsNoRegularFile_data();
    void refusesWhatIsNoRegularFile();
    void sameNameTwiceStaysRestorable();
    void fileStaysWhenNoBinCanBeMade_data();
    void fileStaysWhenNoBinCanBeMade();
    void restorePutsBackAndDropsRecord();
    void restoreLeavesAlone_data();
    void restoreLeavesAlone();

private:
    static QByteArray contentOf(const QString &path);
    QString homeTrash() const { return sandbox->dataHome() + "/Trash"; }

    std::unique_ptr<TestSandbox> sandbox;
};

// A file that cannot be opened gives the same empty array as an empty one, so the tests write some
// text wherever the content must prove that a file is there.
QByteArray TestRecycleBin::contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestRecycleBin::initTestCase()
{
    sandbox = std::make_unique<TestSandbox>();
}

// Must run first: the data folder does not exist yet, the case in which the
// toolkit alone drops the file into ./files of the working directory.
void TestRecycleBin::firstTrashMakesTheDataFolder()
{
    // Guards the order of the tests: if anything made the data folder earlier, this would no
    // longer test the first use.
    QVERIFY(!QFileInfo::exists(sandbox->dataHome()));
    const QString path = sandbox->makeFolder("first") + "/报告 1.txt";
    QVERIFY(writeFile(path, "first copy"));

    QVERIFY(moveToRecycleBin(path));

    QVERIFY(!QFileInfo::exists(path));
    const QList<TrashedFile> trashed = trashedFiles(homeTrash());
    QCOMPARE(trashed.size(), 1);
    QCOMPARE(trashed.first().originalPath, path);
    // The file is looked up by the name it has in the bin, which need not be its original name.
    QCOMPARE(contentOf(sandbox->trashFiles() + "/" + trashed.first().nameInBin),
             QByteArray("first copy"));
    QVERIFY(folderEntries(sandbox->workDir()).isEmpty());

    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
        | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // The bin may hold private files, so a data folder made on the way must give group and others
    // no rights; the mask leaves just their bits, and none may be set.
    QCOMPARE(QFileInfo(sandbox->dataHome()).permissions() & others, QFile::Permissions());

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

void TestRecycleBin::refusesWhatIsNoRegularFile()
{
    QFETCH(QString, relativePath);
    QFETCH(bool, makeFolder);
    // The empty path is passed on as it is. Joined to the root it would name the sandbox folder
    // itself and repeat the folder case.
    const QString path = relativePath.isEmpty() ? QString() : sandbox->root() + "/" + relativePath;
    if (makeFolder)
        QVERIFY(writeFile(path + "/inside.txt", "kept"));
    // Earlier tests may have left files in the bin, so its listing is compared before and after,
    // not with an empty one.
    const QStringList before = folderEntries(sandbox->trashFiles());

    QVERIFY(!moveToRecycleBin(path));

    QCOMPARE(folderEntries(sandbox->trashFiles()), before);
    if (makeFolder)
        QCOMPARE(contentOf(path + "/inside.txt"), QByteArray("kept"));
    QVERIFY(folderEntries(sandbox->workDir()).isEmpty());
}

void TestRecycleBin::sameNameTwiceStaysRestorable()
{
    const QString first = sandbox->makeFolder("twice/a") + "/same.bin";
    const QString second = sandbox->makeFolder("twice/b") + "/same.bin";
    QVERIFY(writeFile(first, "from a"));
    QVERIFY(writeFile(second, "from b"));
    const int binBefore = trashedFiles(homeTrash()).size();

    QVERIFY(moveToRecycleBin(first));
    QVERIFY(moveToRecycleBin(second));

    QVERIFY(!QFileInfo::exists(first));
    QVERIFY(!QFileInfo::exists(second));
    // Picked out by original path, so neither leftovers in the bin nor the order of the listing
    // matters.
    QList<TrashedFile> ours;
    for (const TrashedFile &file : trashedFiles(homeTrash())) {
        if (file.originalPath == first || file.originalPath == second)
            ours << file;
    }
    QCOMPARE(ours.size(), 2);
    QCOMPARE(trashedFiles(homeTrash()).size(), binBefore + 2);
    // Both were called "same.bin"; sharing a name in the bin would let the second overwrite the
    // first.
    QVERIFY(ours.at(0).nameInBin != ours.at(1).nameInBin);

    // The contents differ, so a record tied to the wrong file would show up as "from b" in folder
    // a.
    for (const TrashedFile &file : std::as_const(ours))
        QVERIFY(restoreTrashedFile(homeTrash(), file));
    QCOMPARE(contentOf(first), QByteArray("from a"));
    QCOMPARE(contentOf(second), QByteArray("from b"));
}

// Without a home trash the toolkit would report success and leave the file
// in ./files of the working directory; the file must stay put instead.
void TestRecycleBin::fileStaysWhenNoBinCanBeMade_data()
{
    QTest::addColumn<QString>("blockingFile");
    QTest::addColumn<QString>("dataHome");
    // Here no folder can be made below a regular file, so the data folder itself fails. In the
    // next row the data folder is there, but the name Trash is taken by a file.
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
    // Put back before the checks below, because a failing QVERIFY or QCOMPARE returns at once and
    // would leave the blocked folder set for later tests.
    qputenv("XDG_DATA_HOME", previous);

    QVERIFY(!moved);
    QCOMPARE(contentOf(path), QByteArray("still here"));
    QCOMPARE(folderEntries(sandbox->workDir()), QStringList());
}

void TestRecycleBin::restorePutsBackAndDropsRecord()
{
    // The space, percent sign and Chinese characters are percent-encoded in the record, so the
    // path must survive being written and read back.
    const QString path = sandbox->makeFolder("restore") + "/a b%c 文件.txt";
    QVERIFY(writeFile(path, "back again"));
    QString inBin;
    QVERIFY(moveToRecycleBin(path, &inBin));
    QVERIFY(QFileInfo(inBin).isFile());
    QCOMPARE(QFileInfo(inBin).path(), sandbox->trashFiles());
    // The record carries the file's name in the bin plus ".trashinfo", so it is derived from inBin
    // and not from the original path.
    const QString info = sandbox->trashInfo() + "/" + QFileInfo(inBin).fileName() + ".trashinfo";
    QVERIFY(QFileInfo(info).isFile());

    QCOMPARE(restoreFromRecycleBin(inBin, path), RestoreOutcome::Restored);

    QCOMPARE(contentOf(path), QByteArray("back again"));
    // Both halves must go: a record left behind would list a file the bin no longer holds.
    QVERIFY(!QFileInfo::exists(inBin));
    QVERIFY(!QFileInfo::exists(info));
}

// Whatever stands in the way, the file stays in the bin with its record and
// nothing at the original place is touched.
void TestRecycleBin::restoreLeavesAlone_data()
{
    // The text selects the branch in restoreLeavesAlone that sets up the obstacle.
    QTest::addColumn<QString>("hindrance");
    QTest::addColumn<RestoreOutcome>("outcome");
    QTest::newRow("place taken by a file") << "file" << RestoreOutcome::PlaceTaken;
    // QFileInfo::exists follows links and is false for a dangling one, so a check by exists alone
    // would take the place for free.
    QTest::newRow("place taken by a dangling link") << "link" << RestoreOutcome::PlaceTaken;
    QTest::newRow("record names another path") << "other path" << RestoreOutcome::RecordMismatch;
    QTest::newRow("record gone") << "no record" << RestoreOutcome::RecordMismatch;
    QTest::newRow("gone from the bin") << "emptied" << RestoreOutcome::NotInBin;
}

void TestRecycleBin::restoreLeavesAlone()
{
    QFETCH(QString, hindrance);
    QFETCH(RestoreOutcome, outcome);
    const QString folder = sandbox->makeFolder(QStringLiteral("hindered/") + QTest::currentDataTag());
    const QString path = folder + "/copy.txt";
    QVERIFY(writeFile(path, "trashed copy"));
    QString inBin;
    QVERIFY(moveToRecycleBin(path, &inBin));
    const QString info = sandbox->trashInfo() + "/" + QFileInfo(inBin).fileName() + ".trashinfo";
    // The path that the rewritten record names in the "other path" row. It must stay absent, as
    // restoring there would follow the record against the caller's path.
    const QString elsewhere = folder + "/elsewhere.txt";
    // The obstacle is made after the move, since until then the original place is still taken by
    // the file itself.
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
    // Read after the obstacle is in place, so it holds the rewritten record in the "other path"
    // row. With the record gone, it is empty here and in the later comparison.
    const QByteArray recordBefore = contentOf(info);

    QCOMPARE(restoreFromRecycleBin(inBin, path), outcome);

    // The original place must be just as the obstacle left it: the new file, the link, or nothing.
    // The last case asks about links separately, as exists would overlook a dangling one.
    if (hindrance == "file")
        QCOMPARE(contentOf(path), QByteArray("new file"));
    else if (hindrance == "link")
        QVERIFY(QFileInfo(path).isSymLink());
    else
        QVERIFY(!QFileInfo::exists(path) && !QFileInfo(path).isSymLink());
    QVERIFY(!QFileInfo::exists(elsewhere));
    QCOMPARE(contentOf(info), recordBefore);
    // In the "emptied" row the test itself moved the file out of the bin, so there is no content
    // left to compare.
    if (hindrance != "emptied")
        QCOMPARE(contentOf(inBin), QByteArray("trashed copy"));
}

// No window is needed, so this runs with a QCoreApplication and without a display.
QTEST_GUILESS_MAIN(TestRecycleBin)
#include "tst_recyclebin.moc"
