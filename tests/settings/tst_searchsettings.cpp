#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QtTest>
#include <memory>

#include "filesizelimit.h"
#include "filesystemfixtures.h"
#include "searchfixtures.h"
#include "searchsettings.h"
#include "settingsfixtures.h"
#include "specialnodes.h"
#include "testsandbox.h"

class TestSearchSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void missingFileGivesDefaultsAndStaysMissing();
    void defaultRecordWritesExactDocument();
    void loadFromFile_data();
    void loadFromFile();
    void fileNotReadableGivesDefaults_data();
    void fileNotReadableGivesDefaults();
    void roundTrip_data();
    void roundTrip();
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();
    void lockedFolder_data();
    void lockedFolder();
    void saveNeverReplacesWhatIsNoFile_data();
    void saveNeverReplacesWhatIsNoFile();
    void saveThroughLinks_data();
    void saveThroughLinks();

private:
    std::unique_ptr<TestSandbox> sandbox;
};

static SearchSettings withMembers(SearchSettings s, void (*edit)(SearchSettings &))
{
    edit(s);
    return s;
}

void TestSearchSettings::initTestCase()
{
    sandbox = std::make_unique<TestSandbox>();
}

void TestSearchSettings::init()
{
    removeSettingsFile();
}

void TestSearchSettings::cleanupTestCase()
{
    removeSettingsFile();
    sandbox.reset();
}

void TestSearchSettings::missingFileGivesDefaultsAndStaysMissing()
{
    const SearchSettings s = loadSearchSettings();
    QCOMPARE(s.contrastMd5, true);
    QCOMPARE(s.contrastName, false);
    QCOMPARE(s.depthAll, true);
    QCOMPARE(s.depthFirst, false);
    QCOMPARE(s.admitEnable, false);
    QCOMPARE(s.admitExt, QString());
    QCOMPARE(s.excludeEnable, true);
    QCOMPARE(s.excludeHide, true);
    QCOMPARE(s.excludeLnk, true);
    QCOMPARE(s.excludeSub, false);
    QCOMPARE(s.excludeExt, QString());
    QVERIFY(!QFileInfo::exists(searchSettingsFileName()));
}

void TestSearchSettings::defaultRecordWritesExactDocument()
{
    // A longer old file must not leave its tail behind.
    QVERIFY(writeFile(searchSettingsFileName(), QByteArray(4000, 'x') + "\n"));

    QCOMPARE(searchSettingsToJson(SearchSettings()).toUtf8(), defaultDocument());
    QVERIFY(saveSearchSettings(SearchSettings()));
    const QByteArray bytes = settingsFileBytes();
    QCOMPARE(bytes.size(), 177);
    QCOMPARE(bytes, defaultDocument());
    QVERIFY(strayTempFiles().isEmpty());
}

void TestSearchSettings::loadFromFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<SearchSettings>("expected");

    const SearchSettings off = allOffSettings();
    const QByteArray doc = defaultDocument();

    QTest::newRow("default document") << doc << SearchSettings();
    QTest::newRow("default document, CRLF and more lines")
        << doc + "\r\n{\"contrast\":{\"md5\":false}}\r\n" << SearchSettings();
    QTest::newRow("empty file") << QByteArray() << off;
    QTest::newRow("pretty-printed over several lines")
        << QJsonDocument::fromJson(doc).toJson(QJsonDocument::Indented) << off;
    QTest::newRow("document on the second line") << "\n" + doc << off;
    QTest::newRow("only contrast md5")
        << QByteArray("{\"contrast\":{\"md5\":true}}")
        << withMembers(off, [](SearchSettings &s) { s.contrastMd5 = true; });
    QTest::newRow("admit ext as number")
        << QByteArray("{\"admit\":{\"enable\":true,\"ext\":5},\"exclude\":{\"ext\":\"bmp\"}}")
        << withMembers(off, [](SearchSettings &s) {
               s.admitEnable = true;
               s.excludeExt = QStringLiteral("bmp");
           });
    QTest::newRow("top level an array") << QByteArray("[" + doc + "]") << off;
    QTest::newRow("top level a string") << QByteArray("\"set\"") << off;
    QTest::newRow("wrong types everywhere")
        << QByteArray("{\"contrast\":[true,true],\"depth\":\"all\","
                      "\"admit\":{\"enable\":\"true\",\"ext\":[\"jpg\"]},"
                      "\"exclude\":{\"enable\":1,\"hide\":null,\"lnk\":{},\"sub\":\"false\",\"ext\":7}}")
        << off;
    QTest::newRow("binary bytes")
        << QByteArrayLiteral("\x00\xff\xfe{\"contrast\":\x80\x81}\x01\x02\xc3") << off;
    QTest::newRow("valid document followed by binary on the line")
        << doc + QByteArrayLiteral("\x00\xff") << off;
    QTest::newRow("invalid UTF-8 inside a string")
        << QByteArray("{\"admit\":{\"ext\":\"jp\xffg\"},\"depth\":{\"all\":true}}")
        << withMembers(off, [](SearchSettings &s) {
               s.admitExt = QStringLiteral("jp\uFFFDg");
               s.depthAll = true;
           });

    // The parser gives up past its nesting limit instead of recursing on.
    const int depth = 200000;
    QTest::newRow("deeply nested, over the limit")
        << QByteArray("{\"depth\":{\"all\":true},\"x\":") + QByteArray(depth, '[') + QByteArray(depth, ']')
               + "}"
        << off;
    QTest::newRow("deeply nested objects, never closed")
        << QByteArray("{\"depth\":{\"all\":true},\"x\":") + QByteArray("{\"a\":").repeated(depth) << off;
    QTest::newRow("nested within the limit beside real keys")
        << QByteArray("{\"depth\":{\"all\":true,\"x\":") + QByteArray(500, '[') + QByteArray(500, ']')
               + "}}"
        << withMembers(off, [](SearchSettings &s) { s.depthAll = true; });

    const int big = 16 * 1024 * 1024;
    SearchSettings hugeExt = off;
    hugeExt.admitExt = QString(big, QLatin1Char('a'));
    QTest::newRow("line of many megabytes")
        << "{\"admit\":{\"ext\":\"" + QByteArray(big, 'a') + "\"}}" << hugeExt;
    QTest::newRow("many megabytes of garbage") << QByteArray(big, '\x9c') << off;
}

void TestSearchSettings::loadFromFile()
{
    QFETCH(QByteArray, content);
    QFETCH(SearchSettings, expected);

    QVERIFY(writeFile(searchSettingsFileName(), content));
    QCOMPARE(loadSearchSettings(), expected);
}

void TestSearchSettings::fileNotReadableGivesDefaults_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a directory named set.conf") << "directory";
    QTest::newRow("a link to nothing") << "dangling link";
    QTest::newRow("a file that cannot be opened") << "unreadable";
}

void TestSearchSettings::fileNotReadableGivesDefaults()
{
    QFETCH(QString, kind);
    const QString name = searchSettingsFileName();
    const QByteArray offDocument = searchSettingsToJson(allOffSettings()).toUtf8();

    if (kind == "directory") {
        QVERIFY(QDir().mkdir(name));
        QVERIFY(writeFile(name + "/set.conf", offDocument));
    } else if (kind == "dangling link") {
        if (!symbolicLinksPossible())
            QSKIP(noSymbolicLinks());
        QVERIFY(QFile::link(sandbox->root() + "/nowhere", name));
    } else {
        QVERIFY(writeFile(name, offDocument));
        QVERIFY(lockAgainstReading(name));
        QFile probe(name);
        if (probe.open(QIODevice::ReadOnly)) {
            // Root reads past permission bits; procfs still refuses it this file.
            probe.close();
            QFile::remove(name);
            const QString writeOnly = QStringLiteral("/proc/sys/vm/drop_caches");
            QFile procProbe(writeOnly);
            if (!QFileInfo(writeOnly).isFile() || procProbe.open(QIODevice::ReadOnly))
                QSKIP("no regular file here that this user cannot open");
            QVERIFY(QFile::link(writeOnly, name));
        }
    }

    const SearchSettings loaded = loadSearchSettings();
    releaseReadLocks();
    QCOMPARE(loaded, SearchSettings());
}

void TestSearchSettings::roundTrip_data()
{
    QTest::addColumn<SearchSettings>("settings");

    SearchSettings allOn;
    allOn.contrastMd5 = allOn.contrastName = allOn.depthAll = allOn.depthFirst = true;
    allOn.admitEnable = allOn.excludeEnable = true;
    allOn.excludeHide = allOn.excludeLnk = allOn.excludeSub = true;
    allOn.admitExt = QStringLiteral("jpg png  mp4");
    allOn.excludeExt = QStringLiteral(" tar-gz my_ext ");

    QTest::newRow("defaults") << SearchSettings();
    QTest::newRow("every option off") << allOffSettings();
    QTest::newRow("every option on, spaced lists") << allOn;

    const auto texts = {
        std::make_pair("non-ASCII", QStringLiteral("图片 ВИДЕО ñandú 😀")),
        std::make_pair("quotes and backslashes", QStringLiteral("a\"b \\c \\\" '/' \\u0041")),
        std::make_pair("line breaks and tabs", QStringLiteral("jpg\npng\r\nmp4\tavi\u2028x")),
        std::make_pair("control characters", QStringLiteral("\x01\x1f\x7f")),
        std::make_pair("a JSON document", QString::fromUtf8(defaultDocument())),
    };
    for (const auto &t : texts) {
        SearchSettings s = allOffSettings();
        s.admitExt = t.second;
        s.excludeExt = t.second + QStringLiteral(" tail");
        s.excludeSub = true;
        QTest::newRow(t.first) << s;
    }
}

void TestSearchSettings::roundTrip()
{
    QFETCH(SearchSettings, settings);

    QVERIFY(saveSearchSettings(settings));
    const QByteArray bytes = settingsFileBytes();
    // The reader takes one line, so the writer must never break one.
    QVERIFY(!bytes.contains('\n'));
    QVERIFY(!bytes.contains('\r'));
    QVERIFY(!bytes.startsWith("\xef\xbb\xbf"));
    QCOMPARE(loadSearchSettings(), settings);
}

void TestSearchSettings::failedSaveKeepsOldFile_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::newRow("set.conf is a directory") << "directory";
    QTest::newRow("disk full while writing") << "disk full";
}

void TestSearchSettings::failedSaveKeepsOldFile()
{
    QFETCH(QString, obstacle);
    const QString name = searchSettingsFileName();

    SearchSettings next = allOffSettings();
    next.admitExt = QString(5000, QLatin1Char('z'));

    if (obstacle == "directory") {
        QVERIFY(QDir().mkdir(name));
        QVERIFY(writeFile(name + "/inside", "keep"));
        QVERIFY(!saveSearchSettings(next));
        QVERIFY(QFileInfo(name).isDir());
        QFile inside(name + "/inside");
        QVERIFY(inside.open(QIODevice::ReadOnly));
        QCOMPARE(inside.readAll(), QByteArray("keep"));
    } else {
        if (!FileSizeLimit::isSupported())
            QSKIP("no file size limit on this system");
        QVERIFY(saveSearchSettings(SearchSettings()));
        {
            FileSizeLimit limit(100);
            QVERIFY(limit.isActive());
            QVERIFY(!saveSearchSettings(next));
        }
        QCOMPARE(settingsFileBytes(), defaultDocument());
        QCOMPARE(loadSearchSettings(), SearchSettings());
    }
    QCOMPARE(strayTempFiles(), QStringList());
}

void TestSearchSettings::lockedFolder_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<bool>("fileWritable");
    QTest::addColumn<bool>("saved");
    QTest::newRow("set.conf writable: rewritten in place") << true << true << true;
    QTest::newRow("set.conf read-only") << true << false << false;
    QTest::newRow("no set.conf") << false << false << false;
}

// A folder without write rights, where no temporary file can be made.
void TestSearchSettings::lockedFolder()
{
    QFETCH(bool, fileExists);
    QFETCH(bool, fileWritable);
    QFETCH(bool, saved);
    const QString folder = sandbox->workDir();
    const QString name = searchSettingsFileName();
#ifdef Q_OS_WIN
    if (!fileExists)
        QSKIP("a Windows folder has no permission bits: its read-only attribute does not keep files from being made");
#endif
    if (fileExists) {
        QVERIFY(saveSearchSettings(SearchSettings()));
        QVERIFY(QFile::setPermissions(name, fileWritable ? QFile::Permissions(0x6666) : QFile::Permissions(0x4444)));
    }
    openUpForOthers(sandbox->root(), folder);
    QVERIFY(QFile::setPermissions(folder, QFile::Permissions(0x5555)));

    SearchSettings next = allOffSettings();
    next.excludeExt = QStringLiteral("tmp bak");
    bool result = false;
    {
        UnprivilegedScope unprivileged;
        result = saveSearchSettings(next);
    }
    QVERIFY(QFile::setPermissions(folder, QFile::Permissions(0x7777)));

    QCOMPARE(result, saved);
    if (saved)
        QCOMPARE(loadSearchSettings(), next);
    else if (fileExists)
        QCOMPARE(settingsFileBytes(), defaultDocument());
    else
        QVERIFY(!QFileInfo::exists(name));
    QCOMPARE(strayTempFiles(), QStringList());
}

void TestSearchSettings::saveNeverReplacesWhatIsNoFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("links"); // between set.conf and the node
    QTest::newRow("set.conf a link to a character device") << "char" << 1;
    QTest::newRow("set.conf a link to a link to a character device") << "char" << 2;
    QTest::newRow("set.conf a character device") << "char" << 0;
    QTest::newRow("set.conf a link to a FIFO") << "fifo" << 1;
    QTest::newRow("set.conf a FIFO") << "fifo" << 0;
    QTest::newRow("set.conf a link to a socket") << "socket" << 1;
    QTest::newRow("set.conf a socket") << "socket" << 0;
    QTest::newRow("set.conf a link to a folder") << "folder" << 1;
}

// Renaming the new file over what set.conf names would turn a device (as
// root even the system's /dev/zero), a FIFO or a socket into a file.
void TestSearchSettings::saveNeverReplacesWhatIsNoFile()
{
    QFETCH(QString, kind);
    QFETCH(int, links);
#ifndef Q_OS_UNIX
    if (links > 0)
        QSKIP("QFile::link makes a shortcut here, not a symbolic link");
#endif
    const QString name = searchSettingsFileName();
    const QString folder = sandbox->makeFolder(QStringLiteral("node-%1-%2").arg(kind).arg(links));
    const QString node = links == 0 ? name : folder + "/node";
    QString why;
    if (!makeSpecialNode(kind, node, &why))
        QSKIP(qPrintable(why));
    QStringList chain = {node};
    for (int i = 1; i < links; ++i) {
        chain.prepend(folder + QStringLiteral("/link%1").arg(i));
        QVERIFY(QFile::link(chain.at(1), chain.first()));
    }
    if (links > 0)
        QVERIFY(QFile::link(chain.first(), name));
    const QString nodeType = nodeTypeAt(node);
    const auto everything = QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot;
    const QStringList folderBefore = QDir(folder).entryList(everything);

    QVERIFY(!saveSearchSettings(SearchSettings()));

    QCOMPARE(nodeTypeAt(node), nodeType);
    if (links > 0) {
        QCOMPARE(nodeTypeAt(name), QStringLiteral("link"));
        QCOMPARE(QFile::symLinkTarget(name), chain.first());
    }
    QCOMPARE(QDir(folder).entryList(everything), folderBefore);
    QCOMPARE(strayTempFiles(), QStringList());
    QCOMPARE(loadSearchSettings(), SearchSettings());
}

void TestSearchSettings::saveThroughLinks_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("a link to a file: the file is replaced, the link stays") << true;
    QTest::newRow("a link to nothing: the file is made where it points") << false;
}

// A set.conf kept elsewhere and linked in is still the user's file.
void TestSearchSettings::saveThroughLinks()
{
    QFETCH(bool, targetExists);
#ifndef Q_OS_UNIX
    QSKIP("QFile::link makes a shortcut here, not a symbolic link");
#endif
    const QString name = searchSettingsFileName();
    const QString folder = sandbox->makeFolder(QStringLiteral("linked-%1").arg(targetExists));
    const QString target = folder + "/kept.conf";
    if (targetExists)
        QVERIFY(writeFile(target, QByteArray(300, 'x')));
    QVERIFY(QFile::link(target, name));
    SearchSettings next = allOffSettings();
    next.excludeExt = QStringLiteral("tmp");

    QVERIFY(saveSearchSettings(next));

    QCOMPARE(nodeTypeAt(name), QStringLiteral("link"));
    QCOMPARE(nodeTypeAt(target), QStringLiteral("file"));
    QCOMPARE(loadSearchSettings(), next);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"kept.conf"});
    QCOMPARE(strayTempFiles(), QStringList());
}

QTEST_GUILESS_MAIN(TestSearchSettings)
#include "tst_searchsettings.moc"
