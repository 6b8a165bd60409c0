/*
 * Checks how files are told apart: by content digest, by name and path, by size and times, and by
 * the device and index the file system gives them. Where a test has a partner ending in _data, the
 * partner fills a table and the test runs once per row. Digest, fact and identity tests work on
 * real files below root, which initTestCase makes first; the later tables use identities made up
 * in memory. One rule runs through the later tests: an identity that could not be read equals
 * nothing, so such files count as separate ones.
 */
#include "filefacts.h"
#include "filesystemfixtures.h"
#include "fileidentity.h"
#include "folderscan.h"
#include "filekey.h"
#include "foldervisits.h"
#include "folderwalk.h"
#include "pathnames.h"
#include "searchfixtures.h"
#include "secondpaths.h"
#include "testsandbox.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// QtTest keeps table cells as variants, so addColumn and QFETCH need this type registered to
// compile with it.
Q_DECLARE_METATYPE(FileIdentity)

class TestFileKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void digests_data();
    void digests();
    void unreadableDigest();
    void nameKeys_data();
    void nameKeys();
    void factsOfLargeSparseFile();
    void factsTimesAndFolders();
    void identities();
    void unreadIdentityMatchesNothing_data();
    void unreadIdentityMatchesNothing();
    void foldersWithoutIdentityEnteredOnce();
    void secondPathsOfOneSize_data();
    void secondPathsOfOneSize();

private:
    std::unique_ptr<TestSandbox> sandbox;
    // Empty until initTestCase has run; a path built from it earlier would point at the top of the
    // file system.
    QString root;
};

void TestFileKeys::initTestCase()
{
    sandbox = std::make_unique<TestSandbox>();
    root = sandbox->makeFolder("keys");
}

void TestFileKeys::digests_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    // The first two digests are written out as known MD5 results, so they check the code
    // independently of the toolkit's hash used for the last row.
    QTest::newRow("empty") << QByteArray() << "d41d8cd98f00b204e9800998ecf8427e";
    QTest::newRow("abc") << QByteArray("abc") << "900150983cd24fb0d6963f7d28e17f72";
    // Longer than one read piece, so pieces must be joined in order.
    QByteArray big(3 * 1024 * 1024 + 17, '\0');
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char((i * 131) >> 3);
    // The expected value comes from hashing the whole array in one call. Its length, 3145745
    // bytes, is odd, so reading in pieces of an even size ends with a short one.
    QTest::newRow("several pieces") << big
                                    << QString::fromLatin1(QCryptographicHash::hash(big, QCryptographicHash::Md5).toHex());
}

void TestFileKeys::digests()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    // The row's tag is part of the name, so rows do not overwrite each other's files.
    const QString path = root + "/digest-" + QTest::currentDataTag();
    QVERIFY(writeFile(path, content));

    QCOMPARE(fileMd5(path), expected);
    QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(fileMd5(path)).hasMatch());
    // A digest that could not be read becomes an empty string here, which equals none of the
    // expected values and so fails the comparison.
    QCOMPARE(readableFileMd5(path).value_or(QString()), expected);
    // With true the key carries the digest and leaves the name empty; nameKeys checks the reverse
    // with false.
    const FileKey key = makeFileKey(path, true);
    QCOMPARE(key.path, path);
    QCOMPARE(key.digest, expected);
    QVERIFY(key.fileName.isEmpty());

    // The same content elsewhere has the same digest; one byte more changes it.
    QVERIFY(writeFile(root + "/copy/" + QTest::currentDataTag(), content));
    QCOMPARE(fileMd5(root + "/copy/" + QTest::currentDataTag()), expected);
    // This overwrites the first file, so it has to follow the comparisons that expect the old
    // content.
    QVERIFY(writeFile(path, content + "!"));
    QVERIFY(fileMd5(path) != expected);
}

void TestFileKeys::unreadableDigest()
{
    const QString missing = root + "/no-such-file";
    // For a file that does not exist fileMd5 gives the digest of empty content, the same as in the
    // "empty" row. It cannot tell the two apart; readableFileMd5 can, as it returns no value.
    QCOMPARE(fileMd5(missing), QString("d41d8cd98f00b204e9800998ecf8427e"));
    QVERIFY(!readableFileMd5(missing).has_value());

    const QString locked = root + "/locked";
    QVERIFY(writeFile(locked, "secret"));
    openUpForOthers(sandbox->root(), root);
    QVERIFY(lockAgainstReading(locked));
    // Root may read a file whatever its permission bits, so the read is tried without privileges.
    // The scope starts after the file is written and locked, which still need the test's own
    // rights.
    UnprivilegedScope unprivileged;
    QVERIFY(!readableFileMd5(locked).has_value());
}

void TestFileKeys::nameKeys_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("case and extension kept") << "/media/Photos/IMG_0001.JPG" << "IMG_0001.JPG";
    QTest::newRow("no slash") << "plain.txt" << "plain.txt";
    // The name is what follows the last slash, so nothing is left here and the key's name is
    // empty.
    QTest::newRow("trailing slash") << "/a/b/" << "";
    QTest::newRow("root-relative") << "/top" << "top";
    QTest::newRow("doubled slash") << "//x//y.doc" << "y.doc";
}

void TestFileKeys::nameKeys()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(fileNameOfPath(path), name);
    // No file is opened for a name key: these paths do not exist.
    const FileKey key = makeFileKey(path, false);
    QCOMPARE(key.path, path);
    QCOMPARE(key.fileName, name);
    QVERIFY(key.digest.isEmpty());
    QCOMPARE(joinPath("/a", "b.txt"), QString("/a/b.txt"));
}

void TestFileKeys::factsOfLargeSparseFile()
{
    const QString path = root + "/sparse.bin";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 5 GiB, beyond what 32 bits hold: a size cut to 32 bits would come out as 1073741824.
    // Resizing sets the length without writing the content.
    QVERIFY(file.resize(Q_INT64_C(5368709120)));
    file.close();
    QCOMPARE(fileFacts(path).size, Q_INT64_C(5368709120));
    QFile::remove(path);
}

void TestFileKeys::factsTimesAndFolders()
{
    const QString path = root + "/timed.txt";
    QVERIFY(writeFile(path, "t"));
    // The 999 milliseconds tell cutting from rounding: editTime must be 1704067200, not
    // 1704067201.
    const QDateTime modified = QDateTime::fromString("2024-01-01T00:00:00.999Z", Qt::ISODateWithMs);
    QVERIFY(modified.isValid());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
    file.close();

    const FileFacts facts = fileFacts(path);
    QCOMPARE(facts.editTime, qint32(1704067200));
    QCOMPARE(facts.size, qint64(1));
    // Not every file system records a birth time. Where there is none, createTime is expected to
    // fall back to the modification time set above.
    const qint64 born = QFileInfo(path).birthTime().isValid()
                            ? QFileInfo(path).birthTime().toMSecsSinceEpoch() / 1000
                            : 1704067200;
    QCOMPARE(qint64(facts.createTime), born);
    QVERIFY(facts.createTime != 0);

    // A folder counts as size 0, whatever length the file system reports for its entry.
    QCOMPARE(fileFacts(root).size, qint64(0));
    const FileFacts gone = fileFacts(root + "/gone");
    QCOMPARE(gone.size, qint64(0));
}

void TestFileKeys::identities()
{
    const QString a = root + "/ida";
    const QString b = root + "/idb";
    QVERIFY(writeFile(a, "same"));
    QVERIFY(writeFile(b, "same"));
    QVERIFY(makeHardLink(a, root + "/ida-hard"));
    if (symbolicLinksPossible())
        QVERIFY(QFile::link(a, root + "/ida-soft"));

    const FileIdentity id = fileIdentity(a);
    // Checked before the comparisons, because an unread identity would differ from everything and
    // the inequality with b would then hold for no good reason.
    QVERIFY(id.valid);
    QCOMPARE(fileIdentity(root + "/ida-hard"), id);
    if (symbolicLinksPossible())
        QCOMPARE(fileIdentity(root + "/ida-soft"), id);
    QVERIFY(fileIdentity(b) != id);
    QVERIFY(!fileIdentity(root + "/none").valid);
}

void TestFileKeys::unreadIdentityMatchesNothing_data()
{
    QTest::addColumn<FileIdentity>("a");
    QTest::addColumn<FileIdentity>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("one file") << FileIdentity{3, 7, true} << FileIdentity{3, 7, true} << true;
    QTest::newRow("other index") << FileIdentity{3, 7, true} << FileIdentity{3, 8, true} << false;
    QTest::newRow("other device") << FileIdentity{3, 7, true} << FileIdentity{4, 7, true} << false;
    // Where no identity could be read, device and index are 0 (or whatever
    // the system left there): that is no identity to share.
    QTest::newRow("two unread") << FileIdentity{0, 0, false} << FileIdentity{0, 0, false} << false;
    QTest::newRow("unread, same numbers") << FileIdentity{3, 7, false} << FileIdentity{3, 7, false} << false;
    QTest::newRow("unread and read zeros") << FileIdentity{0, 0, false} << FileIdentity{0, 0, true} << false;
}

void TestFileKeys::unreadIdentityMatchesNothing()
{
    QFETCH(FileIdentity, a);
    QFETCH(FileIdentity, b);
    QFETCH(bool, same);
    QCOMPARE(a == b, same);
    QCOMPARE(b == a, same);
    // Inequality is the exact opposite of equality, so two unread identities differ even when
    // their numbers agree.
    QCOMPARE(a != b, !same);
    // Listed files and folders carry the same test: two files without
    // identity are never taken for two paths of one file.
    ListedFile fa;
    fa.device = a.device;
    fa.inode = a.index;
    fa.identified = a.valid;
    ListedFile fb;
    fb.device = b.device;
    fb.inode = b.index;
    fb.identified = b.valid;
    QCOMPARE(fa.identity() == fb.identity(), same);
    // Equality is not reflexive: a file without identity does not even equal itself. Code that
    // looks an identity up by equality must allow for that.
    QCOMPARE(fa.identity() == fa.identity(), a.valid);
}

void TestFileKeys::foldersWithoutIdentityEnteredOnce()
{
    const QString one = root + "/visits/one";
    const QString two = root + "/visits/two";
    QVERIFY(QDir().mkpath(one));
    QVERIFY(QDir().mkpath(two));
    const bool linked = symbolicLinksPossible() && QFile::link(one, root + "/visits/to-one");
    // Where links are possible, failing to make one fails the test instead of silently skipping
    // the checks under linked.
    QCOMPARE(linked, symbolicLinksPossible());

    FolderVisits visits;
    const FileIdentity unread;
    // Two folders whose identity could not be read are two folders...
    QVERIFY(visits.firstVisit(folderKey(unread, one)));
    QVERIFY(visits.firstVisit(folderKey(unread, two)));
    // ...and one of them reached again, through a link, is not entered again,
    // so a link cycle ends.
    if (linked)
        QVERIFY(!visits.firstVisit(folderKey(unread, root + "/visits/to-one")));
    QVERIFY(!visits.firstVisit(folderKey(unread, one)));
    // Without identity or path nothing tells it from any other folder.
    QVERIFY(!folderKey(unread, root + "/visits/none").isKnown());
    // A key that is not known is refused on its very first visit, so such a folder is not entered
    // at all.
    QVERIFY(!visits.firstVisit(folderKey(unread, root + "/visits/none")));

    const FileIdentity read = fileIdentity(one);
    QVERIFY(read.valid);
    // A fresh record, so the visits noted above by path cannot influence the ones by identity.
    FolderVisits byIdentity;
    QVERIFY(byIdentity.firstVisit(folderKey(read, one)));
    if (linked)
        QVERIFY(!byIdentity.firstVisit(folderKey(fileIdentity(root + "/visits/to-one"), root + "/visits/to-one")));
    QVERIFY(byIdentity.firstVisit(folderKey(fileIdentity(two), two)));
}

void TestFileKeys::secondPathsOfOneSize_data()
{
    // Files of one size in collection order: a letter is a file whose
    // identity was read (one letter, one physical file; '0' device and index
    // 0), '-' one whose identity could not be read (device and index 0), a
    // capital a symbolic link to the file of its small letter.
    // marked: the files dropped as second paths.
    QTest::addColumn<QString>("files");
    QTest::addColumn<QString>("marked");
    // Lifts a row to twenty files or more, while the rows named "few" have at most five; both
    // sizes must follow the same rules.
    const QString unread20(20, QLatin1Char('-'));
    QTest::newRow("few: a hard link") << "aba" << "2";
    QTest::newRow("few: the first path stays") << "babab" << "2 3 4";
    QTest::newRow("few: unread twice") << "--" << "";
    QTest::newRow("few: unread beside a read zero") << "-0-0" << "3";
    QTest::newRow("many: all unread") << unread20 << "";
    // The zeros at 1 and 22 were read and are one file, so 22 is dropped. The unread entries carry
    // the same numbers and stay.
    QTest::newRow("many: unread beside a read zero") << "-0" + unread20 + "0" << "22";
    QTest::newRow("many: links among unread") << "a-b-" + unread20 + "ab" << "24 25";
    // The file's own path stays, wherever its symbolic links sort.
    QTest::newRow("few: a symbolic link first") << "Aa"
                                                << "0";
    QTest::newRow("few: symbolic links around the file") << "AbaA"
                                                         << "0 3";
    QTest::newRow("few: hard links after a symbolic link") << "Aaa"
                                                           << "0 2";
    QTest::newRow("few: only symbolic links") << "AA"
                                              << "1";
    QTest::newRow("many: a symbolic link first") << "A" + unread20 + "a"
                                                 << "0";
    // Positions 0, 1 and 24 are symbolic links whose files stand at 23 and 22. Position 25 is a
    // second hard path of the file at 23, so it goes too.
    QTest::newRow("many: symbolic links and hard links") << "AB" + unread20 + "baBa"
                                                         << "0 1 24 25";
    QTest::newRow("many: only symbolic links") << "A" + unread20 + "A"
                                               << "21";
}

// Where no identity can be read (network drives without file indexes), files
// are never taken for paths of one file, however many share a size.
void TestFileKeys::secondPathsOfOneSize()
{
    QFETCH(QString, files);
    QFETCH(QString, marked);
    std::vector<FileIdentity> ids;
    // A capital is lowered before its code becomes the index, so 'A' and 'a' both get 97 and share
    // one identity; only isLink tells them apart.
    for (const QChar c : files) {
        if (c == QLatin1Char('-'))
            ids.push_back(FileIdentity{0, 0, false});
        else
            ids.push_back(
                FileIdentity{0, c == QLatin1Char('0') ? 0 : quint64(c.toLower().unicode()), true});
    }
    const auto isLink = [&](size_t i) { return files[qsizetype(i)].isUpper(); };
    QList<int> seen;
    SecondPathScratch scratch;
    const bool any = markSecondPaths(
        ids.size(), [&](size_t i) { return ids[i]; }, isLink, [&](size_t i) { seen << int(i); },
        &scratch);
    // The order in which files are marked is left open, so it is sorted away. A file marked twice
    // would still show, as its number would appear twice.
    std::sort(seen.begin(), seen.end());
    QStringList seenText;
    for (const int i : std::as_const(seen))
        seenText << QString::number(i);
    QCOMPARE(seenText.join(' '), marked);
    QCOMPARE(any, !marked.isEmpty());
}

QTEST_GUILESS_MAIN(TestFileKeys)
#include "tst_filekeys.moc"
