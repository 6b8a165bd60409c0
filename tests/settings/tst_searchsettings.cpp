/*
 * Checks how the search settings are read from and written to the one-line JSON file set.conf, run
 * through Qt Test. Data functions supply rows, and the test function of the same stem puts a file,
 * link or special node where set.conf belongs, then loads or saves and compares the record, the
 * bytes on disk and the surroundings. The tests share that single path and the sandbox made before
 * the first of them, so the path is cleared before each row. Reading is expected to fall back to
 * defaults, and a refused save to leave what was there as it was.
 */
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QtTest>
#include <limits>
#include <memory>

#include "filesizelimit.h"
#include "filesystemfixtures.h"
#include "searchfixtures.h"
#include "searchsettings.h"
#include "settingsfixtures.h"
#include "specialnodes.h"
#include "testsandbox.h"

// Qt Test finds the tests through the private slots and runs them in declaration order. A slot
// with a _data partner runs once per row that the partner adds, so the two names must be kept in
// step. initTestCase, init and cleanupTestCase are names Qt Test calls by itself.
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
    void hugeFileIsNotReadWhole_data();
    void hugeFileIsNotReadWhole();
    void fileNotReadableGivesDefaults_data();
    void fileNotReadableGivesDefaults();
    void sizeRangeRead_data();
    void sizeRangeRead();
    void excludeFoldersRead_data();
    void excludeFoldersRead();
    void newKeysWrittenOnlyWhenSet_data();
    void newKeysWrittenOnlyWhenSet();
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
    // Held by pointer so that it can be made in initTestCase and ended in cleanupTestCase, rather
    // than living as long as the test object.
    std::unique_ptr<TestSandbox> sandbox;
};

// Builds an expected record inside a single row expression: s is a copy, so the caller's base
// record stays as it was. edit is a plain function pointer, so a lambda passed here must not
// capture anything.
static SearchSettings withMembers(SearchSettings s, void (*edit)(SearchSettings &))
{
    edit(s);
    return s;
}

void TestSearchSettings::initTestCase()
{
    sandbox = std::make_unique<TestSandbox>();
}

// Qt Test calls this before every test function and again before every data row. Rows leave files,
// directories, links and FIFOs under the settings name, and the next row needs that name free.
void TestSearchSettings::init()
{
    removeSettingsFile();
}

// Runs once after the last test. The settings file goes first, while the sandbox still exists.
void TestSearchSettings::cleanupTestCase()
{
    removeSettingsFile();
    sandbox.reset();
}

// The values are spelled out instead of being compared with SearchSettings(), so that a changed
// default member fails here rather than agreeing with itself. The last check shows that loading
// alone does not create the file.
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

    // The text is checked before the save and the bytes after it, so a failure tells whether the
    // conversion or the writing went wrong.
    QCOMPARE(searchSettingsToJson(SearchSettings()).toUtf8(), defaultDocument());
    QVERIFY(saveSearchSettings(SearchSettings()));
    const QByteArray bytes = settingsFileBytes();
    // The old file had 4001 bytes and the document has 177. The fixed number also catches a change
    // to defaultDocument() that the comparison below would follow without complaint.
    QCOMPARE(bytes.size(), 177);
    QCOMPARE(bytes, defaultDocument());
    QVERIFY(strayTempFiles().isEmpty());
}

// Rows give the raw file content, the record to be read from it and whether the reading counts as
// damaged. Damaged rows expect plain defaults, while rows with a usable object expect a record
// built on allOffRead(), which differs from the defaults.
void TestSearchSettings::loadFromFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<SearchSettings>("expected");
    QTest::addColumn<bool>("damaged");

    // What an object without any known key reads as. The comparison and depth pairs keep their
    // defaults, so contrastMd5 and depthAll are true here; rows for a by-name or first-copy record
    // have to switch those two off themselves.
    const SearchSettings off = allOffRead();
    const SearchSettings defaults;
    const QByteArray doc = defaultDocument();

    QTest::newRow("default document") << doc << defaults << false;
    // The second line would turn md5 off if it were read. It must have no effect, and the carriage
    // return left at the end of the first line must not spoil the parse.
    QTest::newRow("default document, CRLF and more lines")
        << doc + "\r\n{\"contrast\":{\"md5\":false}}\r\n"
        << defaults << false;
    // Starts from allOffSettings(), where all four members of the two pairs are false, so that
    // exactly one of each pair ends up chosen. The doubled and outer blanks in admitExt must
    // survive as typed.
    SearchSettings dialogWrote = allOffSettings();
    dialogWrote.contrastName = dialogWrote.depthFirst = dialogWrote.admitEnable = true;
    dialogWrote.excludeLnk = true;
    dialogWrote.admitExt = QStringLiteral(" JPG  png ");
    QTest::newRow("a file the dialog wrote, by name, first copy, admit list") << QByteArray(
        "{\"admit\":{\"enable\":true,\"ext\":\" JPG  png \"},"
        "\"contrast\":{\"md5\":false,\"name\":true},\"depth\":{\"all\":false,\"first\":true},"
        "\"exclude\":{\"enable\":false,\"ext\":\"\",\"hide\":false,\"lnk\":true,\"sub\":false}}")
                                                                              << dialogWrote
                                                                              << false;

    // No settings object on the first line: a damaged file, read as the
    // defaults, as a missing one is.
    QTest::newRow("empty file") << QByteArray() << defaults << true;
    QTest::newRow("cut in the middle")
        << QByteArray("{\"contrast\":{\"md5\":tr") << defaults << true;
    // The part before the cut already says by name. None of it may be taken over: the expected
    // record compares by MD5, as the defaults do.
    QTest::newRow("cut after a by-name record's first group")
        << QByteArray("{\"contrast\":{\"md5\":false,\"name\":true},\"dep") << defaults << true;
    // Indented output has a lone opening brace on its first line, which is no complete object,
    // although the file as a whole is valid JSON.
    QTest::newRow("pretty-printed over several lines")
        << QJsonDocument::fromJson(doc).toJson(QJsonDocument::Indented) << defaults << true;
    QTest::newRow("a by-name record pretty-printed")
        << QJsonDocument::fromJson(searchSettingsToJson(dialogWrote).toUtf8())
               .toJson(QJsonDocument::Indented)
        << defaults << true;
    QTest::newRow("document on the second line") << "\n" + doc << defaults << true;
    QTest::newRow("top level an array") << QByteArray("[" + doc + "]") << defaults << true;
    QTest::newRow("top level a string") << QByteArray("\"set\"") << defaults << true;
    // QByteArrayLiteral takes the length from the literal itself. A QByteArray built from a plain
    // char pointer would stop at the leading zero byte and turn this into the empty-file row.
    QTest::newRow("binary bytes") << QByteArrayLiteral(
        "\x00\xff\xfe{\"contrast\":\x80\x81}\x01\x02\xc3")
                                  << defaults << true;
    QTest::newRow("valid document followed by binary on the line")
        << doc + QByteArrayLiteral("\x00\xff") << defaults << true;

    // Objects: a missing or mistyped member reads as false or "".
    QTest::newRow("empty object") << QByteArray("{}") << off << false;
    // The absent depth group counts as neither depth chosen, so depthAll comes back true and the
    // result equals the record for an empty object.
    QTest::newRow("only contrast md5")
        << QByteArray("{\"contrast\":{\"md5\":true}}") << off << false;
    // A member of the wrong type does not spoil its neighbours: ext falls back to an empty string
    // while enable in the same group is kept.
    QTest::newRow("admit ext as number")
        << QByteArray("{\"admit\":{\"enable\":true,\"ext\":5},\"exclude\":{\"ext\":\"bmp\"}}")
        << withMembers(off,
                       [](SearchSettings &s) {
                           s.admitEnable = true;
                           s.excludeExt = QStringLiteral("bmp");
                       })
        << false;
    // Nothing is converted: the string "true" and the number 1 do not count as true, and a group
    // that is an array or a string reads like an absent one. The line is still an object, so it is
    // not damaged.
    QTest::newRow("wrong types everywhere") << QByteArray(
        "{\"contrast\":[true,true],\"depth\":\"all\","
        "\"admit\":{\"enable\":\"true\",\"ext\":[\"jpg\"]},"
        "\"exclude\":{\"enable\":1,\"hide\":null,\"lnk\":{},\"sub\":\"false\",\"ext\":7}}")
                                            << off << false;
    // The stray byte becomes U+FFFD and the rest of the line is used. In the literal the hex
    // escape ends before g because g is no hex digit; a letter from a to f there would be
    // swallowed by it.
    QTest::newRow("invalid UTF-8 inside a string")
        << QByteArray("{\"admit\":{\"ext\":\"jp\xffg\"},\"depth\":{\"all\":true}}")
        << withMembers(off, [](SearchSettings &s) { s.admitExt = QStringLiteral("jp\uFFFDg"); })
        << false;
    // Neither of a pair chosen: the defaults of that pair, the rest as written.
    QTest::newRow("neither comparison nor depth chosen") << QByteArray(
        "{\"contrast\":{\"md5\":false,\"name\":false},\"depth\":{\"all\":false,\"first\":false},"
        "\"exclude\":{\"enable\":true,\"hide\":true,\"ext\":\"tmp\"}}")
                                                         << withMembers(
                                                                off,
                                                                [](SearchSettings &s) {
                                                                    s.excludeEnable =
                                                                        s.excludeHide = true;
                                                                    s.excludeExt =
                                                                        QStringLiteral("tmp");
                                                                })
                                                         << false;
    // Choosing name alone settles the comparison pair, so the missing md5 stays false. The depth
    // pair has nothing chosen and gets its default.
    QTest::newRow("neither depth chosen, by name") << QByteArray(
        "{\"contrast\":{\"name\":true}}") << withMembers(off, [](SearchSettings &s) {
        s.contrastMd5 = false;
        s.contrastName = true;
    }) << false;
    // Only the two second members need setting, as the base record already has contrastMd5 and
    // depthAll true.
    QTest::newRow("both of each pair chosen, kept") << QByteArray(
        "{\"contrast\":{\"md5\":true,\"name\":true},\"depth\":{\"all\":true,\"first\":true}}")
                                                    << withMembers(off,
                                                                   [](SearchSettings &s) {
                                                                       s.contrastName =
                                                                           s.depthFirst = true;
                                                                   })
                                                    << false;

    // The parser gives up past its nesting limit instead of recursing on.
    const int depth = 200000;
    // A real key stands before the nesting in this row and the next. Its value must not be kept
    // once the parse has failed.
    QTest::newRow("deeply nested, over the limit") << QByteArray("{\"depth\":{\"all\":true},\"x\":")
            + QByteArray(depth, '[') + QByteArray(depth, ']')
            + "}" << defaults << true;
    QTest::newRow("deeply nested objects, never closed")
        << QByteArray("{\"depth\":{\"all\":true},\"x\":") + QByteArray("{\"a\":").repeated(depth)
        << defaults << true;
    // The 500 arrays sit inside the depth object inside the top one, 502 levels in all, which the
    // parser accepts. The unknown member x is ignored.
    QTest::newRow("nested within the limit beside real keys")
        << QByteArray("{\"depth\":{\"all\":true,\"x\":") + QByteArray(500, '[')
            + QByteArray(500, ']') + "}}"
        << off << false;

    // A first line is read up to settingsLineLimit bytes; a longer one is a
    // damaged file, however valid, and the rest of it is never read.
    const QByteArray byName("{\"contrast\":{\"name\":true},\"depth\":{\"first\":true}}");
    const SearchSettings byNameRead = withMembers(off, [](SearchSettings &s) {
        s.contrastMd5 = s.depthAll = false;
        s.contrastName = s.depthFirst = true;
    });
    // Leading blanks are valid JSON, so they can pad the line to an exact length. byName has 49
    // bytes, so settingsLineLimit - 49 blanks give a line of exactly the limit.
    const QByteArray atLimit = QByteArray(settingsLineLimit - byName.size(), ' ') + byName;
    // The record differs from the defaults in both pairs, so a line wrongly rejected at the limit
    // cannot pass unnoticed.
    QTest::newRow("a line of the limit") << atLimit << byNameRead << false;
    QTest::newRow("a line of the limit, then a newline and more")
        << atLimit + "\n" + doc << byNameRead << false;
    // Neither byte of the line ending counts towards the limit.
    QTest::newRow("a line of the limit, then CRLF") << atLimit + "\r\n" << byNameRead << false;
    // One more blank leaves the JSON valid, so the length is the sole reason for rejecting it.
    QTest::newRow("a line one byte past the limit") << " " + atLimit << defaults << true;
    QTest::newRow("a line one byte past the limit, then a newline") << " " + atLimit + "\n"
                                                                    << defaults << true;

    const int big = 16 * 1024 * 1024;
    // Valid JSON as well, with a text of 16,777,216 letters: it is the size that makes it damaged.
    QTest::newRow("line of many megabytes")
        << "{\"admit\":{\"ext\":\"" + QByteArray(big, 'a') + "\"}}" << defaults << true;
    QTest::newRow("many megabytes of garbage") << QByteArray(big, '\x9c') << defaults << true;
}

// The three ways to load must agree on the same file: the reading with its damaged flag, the plain
// load, and the load from a given path.
void TestSearchSettings::loadFromFile()
{
    QFETCH(QByteArray, content);
    QFETCH(SearchSettings, expected);
    QFETCH(bool, damaged);

    QVERIFY(writeFile(searchSettingsFileName(), content));
    const SettingsReading reading = readSearchSettings();
    QCOMPARE(reading.settings, expected);
    QCOMPARE(reading.damaged, damaged);
    QCOMPARE(loadSearchSettings(), expected);
    QCOMPARE(loadSearchSettingsFrom(searchSettingsFileName()), expected);
}

// A huge set.conf, a sparse one or a link to a large file, is never read
// whole: only as much of its first line as a settings line can be.
void TestSearchSettings::hugeFileIsNotReadWhole_data()
{
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("a 3 GB sparse set.conf") << false;
    QTest::newRow("set.conf a link to a 3 GB sparse file") << true;
}

void TestSearchSettings::hugeFileIsNotReadWhole()
{
    QFETCH(bool, throughLink);
#ifndef Q_OS_UNIX
    // Rows through a link need a real symbolic link, which the reader follows to the large file.
    if (throughLink)
        QSKIP("QFile::link makes a shortcut here, not a symbolic link");
#endif
    const QString name = searchSettingsFileName();
    const QString file = throughLink ? sandbox->makeFolder(QStringLiteral("huge")) + "/big" : name;
    {
        // The inner scope closes the file before it is linked and read.
        QFile huge(file);
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // 3,221,225,472 bytes, more than a 32-bit int holds, hence the LL. The hole reads as zero
        // bytes without a newline, so the first line runs past the limit and the reading has to be
        // damaged.
        if (!huge.resize(3LL * 1024 * 1024 * 1024))
            QSKIP("no room for a sparse file of 3 GB here");
    }
    if (throughLink)
        QVERIFY(QFile::link(file, name));

    const SettingsReading reading = readSearchSettings();
    // Removed before the checks, because a failing QCOMPARE or QVERIFY returns from the function
    // at once and would leave the file behind.
    QFile::remove(file);
    QCOMPARE(reading.settings, SearchSettings());
    QVERIFY(reading.damaged);
}

// Each kind is set up under the settings name by a branch of the test below. All of them expect
// defaults without the damaged flag, unlike a file that was read and found unusable.
void TestSearchSettings::fileNotReadableGivesDefaults_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a directory named set.conf") << "directory";
    QTest::newRow("a link to nothing") << "dangling link";
    QTest::newRow("a file that cannot be opened") << "unreadable";
    // Never opened: no wait for a writer, no read without end.
    QTest::newRow("a FIFO without a writer") << "fifo";
    QTest::newRow("a link to an endless device") << "endless device";
}

void TestSearchSettings::fileNotReadableGivesDefaults()
{
    QFETCH(QString, kind);
    const QString name = searchSettingsFileName();
    // Differs from the defaults, so if any of it were read after all, the comparison at the end
    // would show it.
    const QByteArray offDocument = searchSettingsToJson(allOffSettings()).toUtf8();

    QString why;
    if (kind == "directory") {
        QVERIFY(QDir().mkdir(name));
        // A file of the same name inside the directory, in case the reader should step into it.
        QVERIFY(writeFile(name + "/set.conf", offDocument));
    } else if (kind == "fifo") {
        if (!makeSpecialNode(kind, name, &why))
            QSKIP(qPrintable(why));
    } else if (kind == "endless device") {
        if (!symbolicLinksPossible() || !QFileInfo::exists(QStringLiteral("/dev/zero")))
            QSKIP("no symbolic link to /dev/zero here");
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), name));
    } else if (kind == "dangling link") {
        if (!symbolicLinksPossible())
            QSKIP(noSymbolicLinks());
        QVERIFY(QFile::link(sandbox->root() + "/nowhere", name));
    } else {
        QVERIFY(writeFile(name, offDocument));
        QVERIFY(lockAgainstReading(name));
        QFile probe(name);
        // The lock is tried out before it is relied on. If the file still opens, the row would
        // prove nothing, so another file that refuses reading is looked for.
        if (probe.open(QIODevice::ReadOnly)) {
            // Root reads past permission bits; procfs still refuses it this file.
            probe.close();
            QFile::remove(name);
            const QString writeOnly = QStringLiteral("/proc/sys/vm/drop_caches");
            QFile procProbe(writeOnly);
            // The replacement has to be a regular file that really fails to open. Otherwise the
            // row is skipped instead of passing for the wrong reason.
            if (!QFileInfo(writeOnly).isFile() || procProbe.open(QIODevice::ReadOnly))
                QSKIP("no regular file here that this user cannot open");
            QVERIFY(QFile::link(writeOnly, name));
        }
    }

    const SettingsReading loaded = readSearchSettings();
    // The locks are lifted before the first check, since a failed check would leave the function
    // without reaching this call.
    releaseReadLocks();
    QCOMPARE(loaded.settings, SearchSettings());
    // Nothing was read, so nothing is damaged.
    QVERIFY(!loaded.damaged);
}

// Each row gives the JSON value of the size key and the two bounds expected from it, where 0
// stands for no bound.
void TestSearchSettings::sizeRangeRead_data()
{
    QTest::addColumn<QByteArray>("size"); // the value of "size", or empty for none
    QTest::addColumn<qint64>("sizeMin");
    QTest::addColumn<qint64>("sizeMax");

    const qint64 top = std::numeric_limits<qint64>::max();
    auto row = [](const char *name, const QByteArray &size, qint64 min, qint64 max) {
        QTest::newRow(name) << size << min << max;
    };
    row("no size key", QByteArray(), 0, 0);
    row("an empty object", "{}", 0, 0);
    row("both 0", "{\"max\":0,\"min\":0}", 0, 0);
    row("a smallest size only", "{\"min\":1048576}", 1048576, 0);
    row("a largest size only", "{\"max\":1500}", 0, 1500);
    row("both", "{\"max\":1073741824,\"min\":1024}", 1024, 1073741824);
    row("equal bounds", "{\"max\":4096,\"min\":4096}", 4096, 4096);
    row("one byte apart", "{\"max\":4097,\"min\":4096}", 4096, 4097);
    row("a smallest size with 0 for the largest", "{\"max\":0,\"min\":7}", 7, 0);
    // Crossed: the largest goes, the smallest stays.
    row("the largest below the smallest", "{\"max\":10,\"min\":11}", 11, 0);
    row("the largest 1 below a huge smallest",
        "{\"max\":9223372036854775806,\"min\":9223372036854775807}", top, 0);
    // Not a whole number of bytes from 0 up: no bound, the other one kept.
    row("a negative smallest", "{\"max\":100,\"min\":-1}", 0, 100);
    row("a negative largest", "{\"max\":-100,\"min\":5}", 5, 0);
    row("a fraction", "{\"max\":1.5,\"min\":2}", 2, 0);
    row("a number as a string", "{\"max\":\"10\",\"min\":\"1\"}", 0, 0);
    row("booleans", "{\"max\":true,\"min\":true}", 0, 0);
    row("null, an array and an object", "{\"max\":[5],\"min\":null,\"x\":{}}", 0, 0);
    // What counts is the value, not the spelling: 1e3 is 1000 and 2.0 is 2, whereas 1.5 above is
    // no whole number.
    row("a whole number written as a fraction or with an exponent", "{\"max\":1e3,\"min\":2.0}", 2,
        1000);
    row("the largest 64-bit number", "{\"max\":9223372036854775807,\"min\":9223372036854775807}",
        top, top);
    // 9223372036854775808 no longer fits a qint64. It must be dropped, not wrapped round or
    // clamped to the top value.
    row("one past the largest 64-bit number", "{\"max\":9223372036854775808,\"min\":1}", 1, 0);
    row("far past it", "{\"max\":1e300,\"min\":1e19}", 0, 0);
    row("the smallest 64-bit number", "{\"max\":-9223372036854775808,\"min\":3}", 3, 0);
    row("size not an object", "1048576", 0, 0);
    // JSON keys are matched by exact case, so both of these are unknown members.
    row("keys in another case", "{\"MAX\":5,\"Min\":5}", 0, 0);
}

// Other members read as they would without the key.
void TestSearchSettings::sizeRangeRead()
{
    QFETCH(QByteArray, size);
    QFETCH(qint64, sizeMin);
    QFETCH(qint64, sizeMax);

    QByteArray doc = defaultDocument();
    if (!size.isEmpty()) {
        // Takes the closing brace off the default document and puts it back after the new key. A
        // value of {"max":0,"min":7} thus ends the line with ,"size":{"max":0,"min":7}} and leaves
        // the other members untouched.
        doc.chop(1);
        doc += ",\"size\":" + size + "}";
    }
    // All but the two bounds must equal the defaults, so a bad size value cannot disturb its
    // neighbours.
    SearchSettings expected;
    expected.sizeMin = sizeMin;
    expected.sizeMax = sizeMax;
    QVERIFY(writeFile(searchSettingsFileName(), doc));
    const SettingsReading reading = readSearchSettings();
    // An unusable size value costs the bound but does not make the file damaged.
    QVERIFY(!reading.damaged);
    QCOMPARE(reading.settings, expected);
}

void TestSearchSettings::excludeFoldersRead_data()
{
    QTest::addColumn<QByteArray>("folders"); // the value of "folders"
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("names and patterns, in their order")
        << QByteArray("{\"exclude\":[\"node_modules\",\"*-cache\",\".git\",\"$RECYCLE.BIN\","
                      "\"System Volume Information\",\"photo?\"]}")
        << QStringList{
               "node_modules", "*-cache", ".git", "$RECYCLE.BIN", "System Volume Information",
               "photo?"};
    // The doubled escaping passes two readers: the C++ literal leaves two backslashes in the JSON,
    // and the JSON parser leaves one in the path.
    QTest::newRow("full paths as written")
        << QByteArray("{\"exclude\":[\"/home/u/.cache\",\"C:/Users/u/AppData\",\"D:\\\\tmp\"]}")
        << QStringList{"/home/u/.cache", "C:/Users/u/AppData", "D:\\tmp"};
    // The first name arrives as JSON escapes and the second as raw UTF-8. Both must come out as
    // ordinary text.
    QTest::newRow("non-ASCII and escapes")
        << QByteArray("{\"exclude\":[\"\\u7f13\\u5b58\",\"照片 备份\",\"a\\\"b\"]}")
        << QStringList{QStringLiteral("缓存"), QStringLiteral("照片 备份"), "a\"b"};
    QTest::newRow("entries that are no strings skipped")
        << QByteArray("{\"exclude\":[1,\"tmp\",null,true,[\"x\"],{\"y\":\"z\"},\"build\"]}")
        << QStringList{"tmp", "build"};
    // Blank includes tabs and line breaks written as JSON escapes and the ideographic space
    // U+3000, not just the ASCII space.
    QTest::newRow("empty and blank entries dropped")
        << QByteArray("{\"exclude\":[\"\",\"  \",\"tmp\",\"\\t\\n\",\"\u3000\"]}")
        << QStringList{"tmp"};
    QTest::newRow("trimmed") << QByteArray(
        "{\"exclude\":[\"  node_modules \",\"\\tSystem Volume Information\\r\"]}")
                             << QStringList{"node_modules", "System Volume Information"};
    // Trimming has to come before the search for repeats: " a" and "a " become "a" and are
    // dropped, leaving b, a, c in the order of first appearance.
    QTest::newRow("repeats dropped, the first kept")
        << QByteArray("{\"exclude\":[\"b\",\"a\",\"b\",\" a\",\"c\",\"a \"]}")
        << QStringList{"b", "a", "c"};
    // Told apart where the file system tells them apart; matching, not the
    // list, is where case is ignored.
    QTest::newRow("entries differing in case both kept")
        << QByteArray("{\"exclude\":[\"Build\",\"build\"]}") << QStringList{"Build", "build"};
    QTest::newRow("an empty list") << QByteArray("{\"exclude\":[]}") << QStringList();
    QTest::newRow("exclude a string, not a list")
        << QByteArray("{\"exclude\":\"node_modules\"}") << QStringList();
    QTest::newRow("exclude an object")
        << QByteArray("{\"exclude\":{\"0\":\"tmp\"}}") << QStringList();
    QTest::newRow("folders a list") << QByteArray("[\"tmp\"]") << QStringList();
    QTest::newRow("folders without exclude")
        << QByteArray("{\"include\":[\"tmp\"]}") << QStringList();
}

void TestSearchSettings::excludeFoldersRead()
{
    QFETCH(QByteArray, folders);
    QFETCH(QStringList, expected);

    QByteArray doc = defaultDocument();
    doc.chop(1);
    doc += ",\"folders\":" + folders + "}";
    SearchSettings expectedSettings;
    expectedSettings.excludeFolders = expected;
    QVERIFY(writeFile(searchSettingsFileName(), doc));
    const SettingsReading reading = readSearchSettings();
    // A folders value of the wrong shape gives an empty list, not a damaged file.
    QVERIFY(!reading.damaged);
    QCOMPARE(reading.settings, expectedSettings);
    // Already covered by the comparison of the whole record; checked on its own so that a failure
    // points at the list.
    QCOMPARE(reading.settings.excludeFolders, expected);
}

void TestSearchSettings::newKeysWrittenOnlyWhenSet_data()
{
    QTest::addColumn<SearchSettings>("settings");
    QTest::addColumn<QByteArray>("document");

    // The default document without its closing brace. The new keys can simply be appended because
    // members are written in alphabetical order, and folders and size sort after exclude. For the
    // same reason max stands before min.
    QByteArray open = defaultDocument();
    open.chop(1);
    // Starts each row from the defaults, so the expected text is the default document plus the new
    // keys.
    auto set = [](void (*edit)(SearchSettings &)) { return withMembers(SearchSettings(), edit); };

    QTest::newRow("defaults") << SearchSettings() << defaultDocument();
    // As soon as one bound is set, both are written, the unset one as 0.
    QTest::newRow("a smallest size") << set([](SearchSettings &s) { s.sizeMin = 1048576; })
                                     << open + ",\"size\":{\"max\":0,\"min\":1048576}}";
    QTest::newRow("a largest size") << set([](SearchSettings &s) { s.sizeMax = 1500; })
                                    << open + ",\"size\":{\"max\":1500,\"min\":0}}";
    QTest::newRow("both bounds at the top of 64 bits") << set([](SearchSettings &s) {
        s.sizeMin = s.sizeMax = std::numeric_limits<qint64>::max();
    }) << open + ",\"size\":{\"max\":9223372036854775807,\"min\":9223372036854775807}}";
    QTest::newRow("a folder list") << set([](SearchSettings &s) {
        s.excludeFolders = QStringList{"node_modules", "*-cache"};
    }) << open + ",\"folders\":{\"exclude\":[\"node_modules\",\"*-cache\"]}}";
    QTest::newRow("both") << set([](SearchSettings &s) {
        s.excludeFolders = QStringList{"/home/u/缓存"};
        s.sizeMin = 1;
        s.sizeMax = 2;
    }) << open + ",\"folders\":{\"exclude\":[\"/home/u/缓存\"]},\"size\":{\"max\":2,\"min\":1}}";
    // Written as the reader would take them.
    QTest::newRow("a list of blanks and repeats") << set([](SearchSettings &s) {
        s.excludeFolders = QStringList{" ", "", " tmp", "tmp "};
    }) << open + ",\"folders\":{\"exclude\":[\"tmp\"]}}";
    // Nothing is left once the blanks are dropped, so the key is left out altogether and the
    // document stays the default one.
    QTest::newRow("a list of blanks only") << set([](SearchSettings &s) {
        s.excludeFolders = QStringList{" ", ""};
    }) << defaultDocument();
    // Both bounds count as unset, so no size key is written.
    QTest::newRow("negative bounds") << set([](SearchSettings &s) {
        s.sizeMin = -1;
        s.sizeMax = std::numeric_limits<qint64>::min();
    }) << defaultDocument();
    // The writer settles crossed bounds as the reader does: the smallest size stays 10 and the
    // largest becomes 0.
    QTest::newRow("crossed bounds") << set([](SearchSettings &s) {
        s.sizeMin = 10;
        s.sizeMax = 9;
    }) << open + ",\"size\":{\"max\":0,\"min\":10}}";
}

void TestSearchSettings::newKeysWrittenOnlyWhenSet()
{
    QFETCH(SearchSettings, settings);
    QFETCH(QByteArray, document);

    QCOMPARE(searchSettingsToJson(settings).toUtf8(), document);
    QVERIFY(saveSearchSettings(settings));
    QCOMPARE(settingsFileBytes(), document);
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
    // One of each pair is switched on because a record with neither chosen reads back with the
    // defaults of that pair and could not equal what was saved.
    QTest::newRow("every option off but the comparison and the depth") << withMembers(
        allOffSettings(), [](SearchSettings &s) { s.contrastName = s.depthFirst = true; });
    QTest::newRow("every option on, spaced lists") << allOn;

    // Texts that could break the single line or the quoting if written unescaped. The last six
    // characters of the second one are a literal backslash, u and 0041, which must not come back
    // as the letter A. All pairs need the same type for auto to deduce the list.
    const auto texts = {
        std::make_pair("non-ASCII", QStringLiteral("图片 ВИДЕО ñandú 😀")),
        std::make_pair("quotes and backslashes", QStringLiteral("a\"b \\c \\\" '/' \\u0041")),
        std::make_pair("line breaks and tabs", QStringLiteral("jpg\npng\r\nmp4\tavi\u2028x")),
        std::make_pair("control characters", QStringLiteral("\x01\x1f\x7f")),
        std::make_pair("a JSON document", QString::fromUtf8(defaultDocument())),
    };
    for (const auto &t : texts) {
        SearchSettings s = allOffRead();
        s.admitExt = t.second;
        s.excludeExt = t.second + QStringLiteral(" tail");
        s.excludeSub = true;
        QTest::newRow(t.first) << s;
    }

    for (const auto &t : texts) {
        SearchSettings s;
        // The reader trims folder names, so an entry with blanks at its ends would not come back
        // equal. The extension texts above are kept untrimmed.
        s.excludeFolders = QStringList{t.second.trimmed(), QStringLiteral("*-cache"),
                                       QStringLiteral("/home/u/") + t.second.trimmed()};
        s.sizeMin = 1;
        QTest::addRow("an excluded folder with %s", t.first) << s;
    }
    QTest::newRow("bounds at the top of 64 bits")
        << withMembers(allOffRead(), [](SearchSettings &s) {
               s.sizeMin = std::numeric_limits<qint64>::max() - 1;
               s.sizeMax = std::numeric_limits<qint64>::max();
           });
    // Doubles stop being exact past 2^53; the bounds must not pass through one.
    QTest::newRow("bounds just past 2^53") << withMembers(SearchSettings(), [](SearchSettings &s) {
        // As a double, 2^53 + 1 = 9007199254740993 would come back as 9007199254740992, and 2^62 +
        // 3 would lose its 3.
        s.sizeMin = (qint64(1) << 53) + 1;
        s.sizeMax = (qint64(1) << 62) + 3;
    });
}

void TestSearchSettings::roundTrip()
{
    QFETCH(SearchSettings, settings);

    QVERIFY(saveSearchSettings(settings));
    const QByteArray bytes = settingsFileBytes();
    // The reader takes one line, so the writer must never break one.
    QVERIFY(!bytes.contains('\n'));
    QVERIFY(!bytes.contains('\r'));
    // No UTF-8 byte order mark may stand before the opening brace.
    QVERIFY(!bytes.startsWith("\xef\xbb\xbf"));
    QCOMPARE(loadSearchSettings(), settings);
}

void TestSearchSettings::failedSaveKeepsOldFile_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::newRow("set.conf is a directory") << "directory";
    QTest::newRow("disk full while writing") << "disk full";
    QTest::newRow("a document past the line limit") << "too long";
    QTest::newRow("a folder list past the line limit") << "too many folders";
}

// Puts one obstacle in the way of a save, expects it to report failure, then checks that what
// stood there is intact and that no temporary file remains.
void TestSearchSettings::failedSaveKeepsOldFile()
{
    QFETCH(QString, obstacle);
    const QString name = searchSettingsFileName();

    SearchSettings next = allOffSettings();
    // Makes the document far longer than the 100 bytes allowed in the disk-full row, so that the
    // write cannot finish.
    next.admitExt = QString(5000, QLatin1Char('z'));

    if (obstacle == "directory") {
        // A directory has the settings name. It must neither be replaced nor lose the file in it.
        QVERIFY(QDir().mkdir(name));
        QVERIFY(writeFile(name + "/inside", "keep"));
        QVERIFY(!saveSearchSettings(next));
        QVERIFY(QFileInfo(name).isDir());
        QFile inside(name + "/inside");
        QVERIFY(inside.open(QIODevice::ReadOnly));
        QCOMPARE(inside.readAll(), QByteArray("keep"));
    } else if (obstacle == "too long") {
        // The reader would take it for a damaged file.
        QVERIFY(saveSearchSettings(SearchSettings()));
        // The text alone has as many bytes as the limit, so the keys and braces around it push the
        // document over.
        next.admitExt = QString(settingsLineLimit, QLatin1Char('z'));
        QVERIFY(!saveSearchSettings(next));
        QCOMPARE(settingsFileBytes(), defaultDocument());
    } else if (obstacle == "too many folders") {
        QVERIFY(saveSearchSettings(SearchSettings()));
        next = allOffRead();
        // Bounded, so that a writer that leaves the list out fails, not hangs.
        for (int i = 0; i < 4000 && searchSettingsToJson(next).toUtf8().size() <= settingsLineLimit;
             ++i)
            next.excludeFolders << QStringLiteral("/home/u/projects/%1/node_modules").arg(i);
        // Tells apart the two ways the loop can end: past the limit, as wanted, or after 4000
        // rounds without getting there.
        QVERIFY(searchSettingsToJson(next).toUtf8().size() > settingsLineLimit);
        QVERIFY(!saveSearchSettings(next));
        QCOMPARE(settingsFileBytes(), defaultDocument());
        // One entry fewer fits, and reads back whole.
        next.excludeFolders.removeLast();
        QVERIFY(saveSearchSettings(next));
        QCOMPARE(loadSearchSettings(), next);
    } else {
        if (!FileSizeLimit::isSupported())
            QSKIP("no file size limit on this system");
        QVERIFY(saveSearchSettings(SearchSettings()));
        {
            // The limit covers just the failing save. It ends with this block, before the old 177
            // bytes are read back and compared.
            FileSizeLimit limit(100);
            QVERIFY(limit.isActive());
            QVERIFY(!saveSearchSettings(next));
        }
        QCOMPARE(settingsFileBytes(), defaultDocument());
        QCOMPARE(loadSearchSettings(), SearchSettings());
    }
    QCOMPARE(strayTempFiles(), QStringList());
}

// The columns combine the state of set.conf with the size of the new document. In a locked folder
// a save can succeed only by writing into an existing, writable file.
void TestSearchSettings::lockedFolder_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<bool>("fileWritable");
    QTest::addColumn<bool>("saved");
    // Of the document to save, 0 a short one; below 0, a short one over an
    // old file of that many bytes.
    QTest::addColumn<int>("newSize");
    QTest::addColumn<bool>("diskFull"); // past 4,096 bytes
    QTest::newRow("set.conf writable: rewritten in place") << true << true << true << 0 << false;
    QTest::newRow("set.conf writable, a shorter document: no old tail left")
        << true << true << true << -3000 << false;
    QTest::newRow("set.conf writable, a longer document: rewritten in place")
        << true << true << true << 6000 << false;
    // A full disk stood in for by a file size limit: the old bytes go back.
    QTest::newRow("set.conf writable, the disk full past 4 KB: left as it was")
        << true << true << false << 6000 << true;
    QTest::newRow("set.conf read-only") << true << false << false << 0 << false;
    QTest::newRow("no set.conf") << false << false << false << 0 << false;
}

// A folder without write rights, where no temporary file can be made.
void TestSearchSettings::lockedFolder()
{
    QFETCH(bool, fileExists);
    QFETCH(bool, fileWritable);
    QFETCH(bool, saved);
    QFETCH(int, newSize);
    QFETCH(bool, diskFull);
    const QString folder = sandbox->workDir();
    if (diskFull && !FileSizeLimit::isSupported())
        QSKIP("no file size limit on this system");
    const QString name = searchSettingsFileName();
#ifdef Q_OS_WIN
    if (!fileExists)
        QSKIP("a Windows folder has no permission bits: its read-only attribute does not keep files from being made");
#endif
    if (fileExists) {
        SearchSettings old;
        // The document has 177 bytes when admitExt is empty, so for -3000 a text of 2823 letters
        // gives an old file of 3000 bytes.
        if (newSize < 0)
            old.admitExt = QString(-newSize - defaultDocument().size(), QLatin1Char('o'));
        // The old file has to be made now, before the folder loses its write permission.
        QVERIFY(saveSearchSettings(old));
        // The hex digits stand for owner, user, group and others: 6 is read and write, 4 is read
        // alone.
        QVERIFY(QFile::setPermissions(name, fileWritable ? QFile::Permissions(0x6666) : QFile::Permissions(0x4444)));
    }
    openUpForOthers(sandbox->root(), folder);
    // 5 in each place leaves reading and entering the folder but no creating, renaming or deleting
    // in it.
    QVERIFY(QFile::setPermissions(folder, QFile::Permissions(0x5555)));

    SearchSettings next = allOffRead();
    next.excludeExt = QStringLiteral("tmp bak");
    if (newSize > 0) {
        // frame is the size of everything around excludeExt. Filling the rest with x, a letter
        // that needs no escaping, gives exactly newSize bytes, which the next check confirms.
        const int frame = searchSettingsToJson(next).toUtf8().size() - next.excludeExt.size();
        next.excludeExt = QString(newSize - frame, QLatin1Char('x'));
        QCOMPARE(searchSettingsToJson(next).toUtf8().size(), newSize);
    }
    bool result = false;
    {
        // Permission bits do not hold root back, so the save runs inside this scope. The file size
        // limit is declared after it and is therefore destroyed first.
        UnprivilegedScope unprivileged;
        std::unique_ptr<FileSizeLimit> limit;
        if (diskFull) {
            limit = std::make_unique<FileSizeLimit>(4096);
            QVERIFY(limit->isActive());
        }
        result = saveSearchSettings(next);
    }
    // Write permission comes back before any check on the result, so that a failed comparison does
    // not leave a locked folder to the rows that follow. This is also why the result is kept in a
    // variable.
    QVERIFY(QFile::setPermissions(folder, QFile::Permissions(0x7777)));

    QCOMPARE(result, saved);
    if (saved)
        QCOMPARE(settingsFileBytes(), searchSettingsToJson(next).toUtf8());
    else if (fileExists && newSize >= 0)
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
    // Without links the node itself takes the name set.conf; otherwise it lies in a folder of its
    // own for this row.
    const QString node = links == 0 ? name : folder + "/node";
    QString why;
    if (!makeSpecialNode(kind, node, &why))
        QSKIP(qPrintable(why));
    QStringList chain = {node};
    // Builds the chain from the node backwards. For two links, link1 is made to point at the node
    // and goes to the front, and set.conf then points at link1. For one link the loop does not run
    // and set.conf points at the node directly.
    for (int i = 1; i < links; ++i) {
        chain.prepend(folder + QStringLiteral("/link%1").arg(i));
        QVERIFY(QFile::link(chain.at(1), chain.first()));
    }
    if (links > 0)
        QVERIFY(QFile::link(chain.first(), name));
    const QString nodeType = nodeTypeAt(node);
    // QDir::System is needed for the listing to include FIFOs, sockets and device files.
    const auto everything = QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot;
    const QStringList folderBefore = QDir(folder).entryList(everything);

    QVERIFY(!saveSearchSettings(SearchSettings()));

    // The node must keep its type, and the link must still be a link to the same place: replacing
    // either would lose what the user had set up.
    QCOMPARE(nodeTypeAt(node), nodeType);
    if (links > 0) {
        QCOMPARE(nodeTypeAt(name), QStringLiteral("link"));
        QCOMPARE(QFile::symLinkTarget(name), chain.first());
    }
    // An equal listing shows that nothing was left beside the node either, where a save that
    // follows the link might put its temporary file.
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
    // A folder per row, linked-1 or linked-0, so that the target made by the first row does not
    // exist for the second.
    const QString folder = sandbox->makeFolder(QStringLiteral("linked-%1").arg(targetExists));
    const QString target = folder + "/kept.conf";
    // 300 bytes are more than a short document needs, so leftovers of the old content would show
    // when the file is read back.
    if (targetExists)
        QVERIFY(writeFile(target, QByteArray(300, 'x')));
    QVERIFY(QFile::link(target, name));
    SearchSettings next = allOffRead();
    next.excludeExt = QStringLiteral("tmp");

    QVERIFY(saveSearchSettings(next));

    // The link must still be a link and its target a regular file. A save that renamed its new
    // file over set.conf would have cut the link and left the target unchanged.
    QCOMPARE(nodeTypeAt(name), QStringLiteral("link"));
    QCOMPARE(nodeTypeAt(target), QStringLiteral("file"));
    QCOMPARE(loadSearchSettings(), next);
    // Only the target may be in the folder, so a temporary file made next to it has to be gone.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"kept.conf"});
    QCOMPARE(strayTempFiles(), QStringList());
}

// Supplies main() with a QCoreApplication, so the tests need no display. The moc file is included
// after it because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSearchSettings)
#include "tst_searchsettings.moc"
