#include "filefacts.h"
#include "fileidentity.h"
#include "filekey.h"
#include "pathnames.h"
#include "searchfixtures.h"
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

private:
    std::unique_ptr<TestSandbox> sandbox;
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
    QTest::newRow("empty") << QByteArray() << "d41d8cd98f00b204e9800998ecf8427e";
    QTest::newRow("abc") << QByteArray("abc") << "900150983cd24fb0d6963f7d28e17f72";
    // Longer than one read piece, so pieces must be joined in order.
    QByteArray big(3 * 1024 * 1024 + 17, '\0');
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char((i * 131) >> 3);
    QTest::newRow("several pieces") << big
                                    << QString::fromLatin1(QCryptographicHash::hash(big, QCryptographicHash::Md5).toHex());
}

void TestFileKeys::digests()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    const QString path = root + "/digest-" + QTest::currentDataTag();
    QVERIFY(writeFile(path, content));

    QCOMPARE(fileMd5(path), expected);
    QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(fileMd5(path)).hasMatch());
    QCOMPARE(readableFileMd5(path).value_or(QString()), expected);
    const FileKey key = makeFileKey(path, true);
    QCOMPARE(key.path, path);
    QCOMPARE(key.digest, expected);
    QVERIFY(key.fileName.isEmpty());

    // The same content elsewhere has the same digest; one byte more changes it.
    QVERIFY(writeFile(root + "/copy/" + QTest::currentDataTag(), content));
    QCOMPARE(fileMd5(root + "/copy/" + QTest::currentDataTag()), expected);
    QVERIFY(writeFile(path, content + "!"));
    QVERIFY(fileMd5(path) != expected);
}

void TestFileKeys::unreadableDigest()
{
    const QString missing = root + "/no-such-file";
    QCOMPARE(fileMd5(missing), QString("d41d8cd98f00b204e9800998ecf8427e"));
    QVERIFY(!readableFileMd5(missing).has_value());

    const QString locked = root + "/locked";
    QVERIFY(writeFile(locked, "secret"));
    openUpForOthers(sandbox->root(), root);
    QVERIFY(QFile::setPermissions(locked, QFileDevice::WriteOwner));
    UnprivilegedScope unprivileged;
    QVERIFY(!readableFileMd5(locked).has_value());
}

void TestFileKeys::nameKeys_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("case and extension kept") << "/media/Photos/IMG_0001.JPG" << "IMG_0001.JPG";
    QTest::newRow("no slash") << "plain.txt" << "plain.txt";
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
    QVERIFY(file.resize(Q_INT64_C(5368709120)));
    file.close();
    QCOMPARE(fileFacts(path).size, Q_INT64_C(5368709120));
    QFile::remove(path);
}

void TestFileKeys::factsTimesAndFolders()
{
    const QString path = root + "/timed.txt";
    QVERIFY(writeFile(path, "t"));
    const QDateTime modified = QDateTime::fromString("2024-01-01T00:00:00.999Z", Qt::ISODateWithMs);
    QVERIFY(modified.isValid());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
    file.close();

    const FileFacts facts = fileFacts(path);
    QCOMPARE(facts.editTime, qint32(1704067200));
    QCOMPARE(facts.size, qint64(1));
    const qint64 born = QFileInfo(path).birthTime().isValid()
                            ? QFileInfo(path).birthTime().toMSecsSinceEpoch() / 1000
                            : 1704067200;
    QCOMPARE(qint64(facts.createTime), born);
    QVERIFY(facts.createTime != 0);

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
    QCOMPARE(::link(QFile::encodeName(a).constData(), QFile::encodeName(root + "/ida-hard").constData()), 0);
    QVERIFY(QFile::link(a, root + "/ida-soft"));

    const FileIdentity id = fileIdentity(a);
    QVERIFY(id.valid);
    QCOMPARE(fileIdentity(root + "/ida-hard"), id);
    QCOMPARE(fileIdentity(root + "/ida-soft"), id);
    QVERIFY(fileIdentity(b) != id);
    QVERIFY(!fileIdentity(root + "/none").valid);
}

QTEST_GUILESS_MAIN(TestFileKeys)
#include "tst_filekeys.moc"
