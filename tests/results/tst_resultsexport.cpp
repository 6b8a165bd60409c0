// "导出结果…" without the window: the rows shown, in table order, as CSV
// and as the JSON document of dupscan with the locks, and a write that
// either completes or leaves the place as it was.
#include "filesizelimit.h"
#include "filesystemfixtures.h"
#include "resultexportaction.h"
#include "resultsexport.h"
#include "resultsharness.h"
#include "scratchmount.h"
#include "specialnodes.h"
#include "testsandbox.h"
#include "timetext.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

#ifdef Q_OS_LINUX
#include <sys/mount.h>
#endif

namespace {

// The expected times are computed, not written out, so the tests hold in whatever time zone they
// run.
QString timeText(qint64 secs)
{
    return epochSecsToText(QStringLiteral("yyyy-MM-dd hh:mm:ss"), secs);
}

// Adds a size to the shared makeEntry. A size of -1 stands for none: the CSV leaves that field
// empty.
DupEntry fileEntry(const QString &path, bool isFirst, qint64 size, qint64 mtime)
{
    DupEntry entry = makeEntry(path, isFirst, mtime);
    entry.size = size;
    return entry;
}

} // namespace

// Each test follows the export's own path or one stage of it: shownRowsForExport picks rows from
// the model, exportCsv or exportJson turns them into bytes, and writeExportFile puts bytes on
// disk. The stages are separate functions, so the format tests need no file and the write tests
// need no rows.
class TestResultsExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void csv();
    void csvFields_data();
    void csvFields();
    void json();
    void jsonFilesAsDupscanWrites();
    void formatOfTheName_data();
    void formatOfTheName();
    void targetOfTheTypedName_data();
    void targetOfTheTypedName();
    void writeReplacesWhole();
    void failedWriteLeavesNoPartialFile();
    void reasonsReadInChinese_data();
    void reasonsReadInChinese();
    void neverReplacesWhatIsNoFile_data();
    void neverReplacesWhatIsNoFile();

private:
    // Shared by all tests; each test that writes makes its own folder inside it.
    std::unique_ptr<TestSandbox> sandbox;
    // Replaced before every test and data row, so hidden rows and locks set by one test do not
    // reach the next.
    std::unique_ptr<ResultsHarness> harness;
};

void TestResultsExport::initTestCase()
{
    sandbox = std::make_unique<TestSandbox>();
}

// Two groups; the first one's head went to the bin.
void TestResultsExport::init()
{
    harness = std::make_unique<ResultsHarness>();
    // The flag true starts a group, so rows 0 to 2 form the first and rows 3 and 4 the second. The
    // second group's name holds a comma and quotes to exercise the CSV quoting.
    harness->addRow(0, fileEntry("/m/歌.mp3", true, 300, 1672599845));
    harness->addRow(1, fileEntry("/dl/歌.mp3", false, 300, 1672599846));
    harness->addRow(2, fileEntry("/dl/sub/歌.mp3", false, 300, 1672599847));
    harness->addRow(3, fileEntry("/p/a,\"b\".jpg", true, 7, 0));
    harness->addRow(4, fileEntry("/q/a,\"b\".jpg", false, -1, 0));
    // Hiding stands for the move to the bin. It leaves the first group without its head but with
    // two rows, which must still export as one group.
    harness->model().setRowHidden(0, true);
    harness->model().setLocked(2, true);
}

void TestResultsExport::csv()
{
    const QList<ExportRow> rows = shownRowsForExport(harness->model());
    // Five rows less the hidden one.
    QCOMPARE(rows.size(), 4);
    const QByteArray csv = exportCsv(rows);
    // The UTF-8 byte order mark, by which spreadsheets recognise the encoding. It is three bytes
    // long, so the text is taken from the fourth.
    QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(csv.mid(3)).split("\r\n");
    // The paths in the system's form, with backslashes on Windows.
    const auto n = [](const QString &path) { return QDir::toNativeSeparators(path); };
    // Group numbers count from 1 although the first head is hidden. A quote inside a field is
    // doubled and the field enclosed, so a,"b".jpg becomes "a,""b"".jpg". The size of -1 leaves
    // two commas in a row. Row 3 reads as locked although init locks just row 2, so a head's lock
    // comes from the model. The last empty string is what follows the closing line break.
    QCOMPARE(
        lines,
        QStringList(
            {"组,路径,文件名,大小,修改时间,锁定",
             "1," + n("/dl/歌.mp3") + ",歌.mp3,300," + timeText(1672599846) + ",否",
             "1," + n("/dl/sub/歌.mp3") + ",歌.mp3,300," + timeText(1672599847) + ",是",
             "2,\"" + n("/p/a,\"\"b\"\".jpg") + "\",\"a,\"\"b\"\".jpg\",7," + timeText(0) + ",是",
             "2,\"" + n("/q/a,\"\"b\"\".jpg") + "\",\"a,\"\"b\"\".jpg\",," + timeText(0) + ",否",
             ""}));
    // The local time of the table's time column.
    QCOMPARE(harness->text(1, TimeCol), timeText(1672599846));
}

void TestResultsExport::csvFields_data()
{
    // The name is tested in two fields at once because the rules differ: both are quoted alike,
    // but just the name can begin with a formula character.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pathField"); // the path is "/d/" and the name
    QTest::addColumn<QString>("nameField");
    QTest::newRow("plain") << "a.txt"
                           << "/d/a.txt"
                           << "a.txt";
    // A break alone is enough to need quotes; otherwise the record would seem to end inside the
    // name.
    QTest::newRow("line break") << "a\nb"
                                << "\"/d/a\nb\""
                                << "\"a\nb\"";
    QTest::newRow("carriage return") << "a\rb"
                                     << "\"/d/a\rb\""
                                     << "\"a\rb\"";
    QTest::newRow("quote") << "say \"hi\""
                           << "\"/d/say \"\"hi\"\"\""
                           << "\"say \"\"hi\"\"\"";
    // The separator is a comma, so a semicolon needs no quotes.
    QTest::newRow("semicolon stays") << "a;b"
                                     << "/d/a;b"
                                     << "a;b";
    // A spreadsheet reads a cell that begins so as a formula: a quote in
    // front keeps it text. A path begins with its root.
    QTest::newRow("equals") << "=1+2"
                            << "/d/=1+2"
                            << "'=1+2";
    QTest::newRow("plus") << "+1.txt"
                          << "/d/+1.txt"
                          << "'+1.txt";
    QTest::newRow("minus") << "-2+3 cmd|'!A0"
                           << "/d/-2+3 cmd|'!A0"
                           << "'-2+3 cmd|'!A0";
    QTest::newRow("at") << "@SUM(1).txt"
                        << "/d/@SUM(1).txt"
                        << "'@SUM(1).txt";
    QTest::newRow("tab") << "\tx"
                         << "/d/\tx"
                         << "'\tx";
    // Both rules apply to the name, and in this order: first the apostrophe in front, then the
    // enclosing quotes. Done the other way round, the apostrophe would stand outside the quotes
    // and the field would no longer be read as a quoted one.
    QTest::newRow("carriage return first") << "\rx"
                                           << "\"/d/\rx\""
                                           << "\"'\rx\"";
    QTest::newRow("formula and quotes") << "=HYPERLINK(\"a\";1)"
                                        << "\"/d/=HYPERLINK(\"\"a\"\";1)\""
                                        << "\"'=HYPERLINK(\"\"a\"\";1)\"";
    // Just the first character decides; the same signs further in are left alone.
    QTest::newRow("inside stays") << "a=b-c+@.txt"
                                  << "/d/a=b-c+@.txt"
                                  << "a=b-c+@.txt";
    QTest::newRow("full-width stays") << "＝1"
                                      << "/d/＝1"
                                      << "＝1";
}

void TestResultsExport::csvFields()
{
    QFETCH(QString, name);
    QFETCH(QString, pathField);
    QFETCH(QString, nameField);
    // Built by hand, without the model. The lock flag keeps its default, and the line ends in 否
    // although the entry is a group head: the lock comes from the row, not from isFirst.
    ExportRow row;
    row.group = 1;
    row.entry = fileEntry("/d/" + name, true, 1, 0);
    const QString csv = QString::fromUtf8(exportCsv({row}).mid(3));
    // Everything after the header's line break is compared as one string. Splitting into lines
    // would go wrong for the names that hold breaks themselves.
    const QString line = csv.mid(csv.indexOf("\r\n") + 2);
    QCOMPARE(line,
             QString("1,%1,%2,1,%3,否\r\n")
                 .arg(QDir::toNativeSeparators(pathField), nameField, timeText(0)));
    // The JSON keeps the path exact.
    const QJsonObject document = QJsonDocument::fromJson(exportJson({row})).object();
    // Neither the apostrophe nor doubled quotes may appear here, since a program reading the JSON
    // takes the path as it stands.
    QCOMPARE(document.value("groups").toArray().at(0).toObject().value("paths").toArray(),
             QJsonArray({QDir::toNativeSeparators("/d/" + name)}));
}

void TestResultsExport::json()
{
    // Parsed back before comparing, so the test does not depend on spacing or key order.
    const QJsonObject document =
        QJsonDocument::fromJson(exportJson(shownRowsForExport(harness->model()))).object();
    const QJsonArray groups = document.value("groups").toArray();
    QCOMPARE(groups.size(), 2);
    QCOMPARE(groups.at(0).toObject().value("paths").toArray(),
             QJsonArray({QDir::toNativeSeparators("/dl/歌.mp3"),
                         QDir::toNativeSeparators("/dl/sub/歌.mp3")}));
    // Runs parallel to the paths array: the second value belongs to /dl/sub/歌.mp3, the row locked
    // in init.
    QCOMPARE(groups.at(0).toObject().value("locked").toArray(), QJsonArray({false, true}));
    QCOMPARE(groups.at(1).toObject().value("paths").toArray(),
             QJsonArray({QDir::toNativeSeparators("/p/a,\"b\".jpg"),
                         QDir::toNativeSeparators("/q/a,\"b\".jpg")}));
    QCOMPARE(groups.at(1).toObject().value("locked").toArray(), QJsonArray({true, false}));
    const QJsonObject summary = document.value("summary").toObject();
    QCOMPARE(summary.value("groups").toInt(), 2);
    QCOMPARE(summary.value("files").toInt(), 4);
    // The first group shows two files of 300 bytes, and one of them could go: 300. The second
    // group, with sizes 7 and -1, adds nothing.
    QCOMPARE(summary.value("duplicateBytes").toInt(), 300);
    // The key is left out in an ordinary export, not written as false.
    QVERIFY(!summary.contains("sameNameOnly"));
    // Groups that only share a name offer no space to free.
    const QJsonObject byName =
        QJsonDocument::fromJson(exportJson(shownRowsForExport(harness->model()), true))
            .object()
            .value("summary")
            .toObject();
    QCOMPARE(byName.value("groups").toInt(), 2);
    QCOMPARE(byName.value("files").toInt(), 4);
    // Files that merely share a name may differ in content, so the total is absent and not given
    // as 0, which would read as a measured result.
    QVERIFY(!byName.contains("duplicateBytes"));
    QCOMPARE(byName.value("sameNameOnly").toBool(), true);
}

// The document of dupscan --json: each group's size, and per path its size,
// modification time in local time with its offset, and names.
void TestResultsExport::jsonFilesAsDupscanWrites()
{
    // The expected times below carry the offset +08:00 in plain text, so this test needs that one
    // time zone.
    if (!useShanghaiTime())
        QSKIP(notShanghaiTime());
    // The fields are group number, entry and lock flag. Here the head is the locked one and both
    // files have the same size.
    QList<ExportRow> rows{{1, fileEntry("/v/movie.mkv", true, 20, 1800000000), true},
                          {1, fileEntry("/w/a-link.mkv", false, 20, 0), false}};
    // The other entry keeps its default, which the expected document shows as 1. Moving a file
    // that has further names frees no space, and this difference decides which of the two counts
    // toward duplicateBytes.
    rows[1].entry.links = 3;
    const QJsonObject document = QJsonDocument::fromJson(exportJson(rows)).object();
    const QJsonObject group = document.value("groups").toArray().at(0).toObject();
    const QString movie = QDir::toNativeSeparators("/v/movie.mkv");
    const QString link = QDir::toNativeSeparators("/w/a-link.mkv");
    QCOMPARE(group.value("paths").toArray(), QJsonArray({movie, link}));
    QCOMPARE(group.value("locked").toArray(), QJsonArray({true, false}));
    // Read as a 64-bit integer, since file sizes can exceed what toInt holds.
    QCOMPARE(group.value("size").toInteger(), qint64(20));
    // Compared as whole objects, so a missing key fails the test, and so does an extra one.
    const QJsonArray files{
        QJsonObject{
            {"path", movie}, {"size", 20}, {"modified", "2027-01-15T16:00:00+08:00"}, {"links", 1}},
        QJsonObject{
            {"path", link}, {"size", 20}, {"modified", "1970-01-01T08:00:00+08:00"}, {"links", 3}}};
    QCOMPARE(group.value("files").toArray(), files);
    // The copy keeps other names: it is the one kept, and the movie's move
    // frees its bytes.
    QCOMPARE(document.value("summary").toObject().value("duplicateBytes").toInteger(), qint64(20));
}

void TestResultsExport::formatOfTheName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("json");
    QTest::newRow("csv") << "/d/r.csv" << false;
    QTest::newRow("json") << "/d/r.json" << true;
    // The extension is matched without regard to case.
    QTest::newRow("JSON") << "/d/r.JSON" << true;
    // Without a choice from the dialog to go by, an unknown extension means CSV.
    QTest::newRow("other") << "/d/r.txt" << false;
}

void TestResultsExport::formatOfTheName()
{
    QFETCH(QString, path);
    // QTEST takes the expected value from the data column of that name, so no QFETCH is needed for
    // it.
    QTEST(exportFormatOf(path) == ExportFormat::Json, "json");
}

void TestResultsExport::targetOfTheTypedName_data()
{
    QTest::addColumn<QString>("chosen"); // as the dialog gave it back
    QTest::addColumn<bool>("jsonChosen");
    // True for a dialog that appends the chosen type's extension by itself, which leaves a name
    // such as 结果.json.csv open to two readings.
    QTest::addColumn<bool>("dialogAdds");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("json");
    const auto add = [](const QString &name, const QString &chosen, bool jsonChosen, bool adds,
                        const QString &path, bool json) {
        // The same name comes up under several choices, so the title is put together from all the
        // inputs to keep the rows apart in the output.
        const QString title =
            QString("%1, %2 chosen%3")
                .arg(name, jsonChosen ? "JSON" : "CSV", adds ? ", native dialog" : "");
        QTest::newRow(qPrintable(title)) << chosen << jsonChosen << adds << path << json;
    };
    // The names inside both loops give one result whether or not the dialog adds extensions: adds
    // is passed on but does not enter the expected values.
    for (const bool adds : {false, true}) {
        for (const bool jsonChosen : {false, true}) {
            const QString own = jsonChosen ? ".json" : ".csv";
            add("no extension", "/d/结果", jsonChosen, adds, "/d/结果" + own, jsonChosen);
            // An extension that was typed wins over the type chosen in the dialog: .csv gives CSV
            // even with JSON chosen.
            add(".csv", "/d/结果.csv", jsonChosen, adds, "/d/结果.csv", false);
            add(".json", "/d/结果.json", jsonChosen, adds, "/d/结果.json", true);
            add(".JSON", "/d/结果.JSON", jsonChosen, adds, "/d/结果.JSON", true);
            add(".Csv", "/d/结果.Csv", jsonChosen, adds, "/d/结果.Csv", false);
            // An unknown extension is kept as typed, and the chosen type sets the format. For
            // 结果.txt with JSON chosen the file holds JSON, whereas exportFormatOf on the path
            // alone would say CSV.
            add("another extension", "/d/结果.txt", jsonChosen, adds, "/d/结果.txt", jsonChosen);
            // The extension is looked for in the file name, not in the whole path: .json in the
            // folder's name must not count.
            add("a dot in the folder", "/d.json/结果", jsonChosen, adds, "/d.json/结果" + own,
                jsonChosen);
        }
        // What the native dialog gives back for "结果.json" or "结果.csv"
        // typed with the other type chosen; the toolkit's own dialog gives
        // those names back only when typed whole.
        add("结果.json.csv", "/d/结果.json.csv", false, adds,
            adds ? "/d/结果.json" : "/d/结果.json.csv", adds);
        add("结果.JSON.csv", "/d/结果.JSON.csv", false, adds,
            adds ? "/d/结果.JSON" : "/d/结果.JSON.csv", adds);
        // The same case the other way round: with adds true the result is 结果.csv, so the expected
        // JSON flag is the opposite of adds.
        add("结果.csv.json", "/d/结果.csv.json", true, adds,
            adds ? "/d/结果.csv" : "/d/结果.csv.json", !adds);
        // The name ends in the chosen type's own extension, after another.
        add("结果.json.csv", "/d/结果.json.csv", true, adds, "/d/结果.json.csv", false);
        // Nothing is dropped here, since .txt is not one of the two export types and so does not
        // show that another format was meant.
        add("结果.txt.csv", "/d/结果.txt.csv", false, adds, "/d/结果.txt.csv", false);
    }
}

void TestResultsExport::targetOfTheTypedName()
{
    QFETCH(QString, chosen);
    QFETCH(bool, jsonChosen);
    QFETCH(bool, dialogAdds);
    const ExportTarget target =
        exportTargetFor(chosen, jsonChosen ? ExportFormat::Json : ExportFormat::Csv, dialogAdds);
    QTEST(target.path, "path");
    QTEST(target.format == ExportFormat::Json, "json");
}

void TestResultsExport::writeReplacesWhole()
{
    const QString path = sandbox->makeFolder("whole") + "/r.csv";
    // Much longer than the new text, so that old bytes left behind the first three would show up.
    QVERIFY(writeFile(path, QByteArray(5000, 'o')));
    QString error;
    QVERIFY(writeExportFile(path, "new", &error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("new"));
    // The single entry shows that no helper file from the write was left beside the target.
    QCOMPARE(QDir(sandbox->root() + "/whole").entryList(QDir::Files), QStringList{"r.csv"});
}

void TestResultsExport::failedWriteLeavesNoPartialFile()
{
    const QString folder = sandbox->makeFolder("full");
    const QString kept = folder + "/kept.csv";
    QVERIFY(writeFile(kept, "old"));
    QString error;
    // The folder for the file does not exist; the write has to report this and not create it.
    QVERIFY(!writeExportFile(folder + "/missing/r.csv", "x", &error));
    QVERIFY(!error.isEmpty());
    // An existing folder is no valid target either.
    QVERIFY(!writeExportFile(folder, "x", &error));
    // The two failures above are checked on every system before the rest is given up.
    if (!FileSizeLimit::isSupported())
        QSKIP("no file size limit to stand for a full disk here");
    {
        // A full disk: the new text goes no further than 1 KB.
        FileSizeLimit full(1024);
        QVERIFY(full.isActive());
        error.clear();
        // 4096 bytes against a limit of 1024, so the write breaks off partway. This is the case in
        // which writing straight into the file would have lost the old text.
        QVERIFY(!writeExportFile(kept, QByteArray(4096, 'n'), &error));
        QVERIFY(!error.isEmpty());
        // The same failure where no file existed before: afterwards there must be none, not one
        // with the first 1024 bytes.
        QVERIFY(!writeExportFile(folder + "/new.csv", QByteArray(4096, 'n'), &error));
    }
    QFile file(kept);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("old"));
    // Hidden files are listed as well, so a leftover whose name begins with a dot would be found.
    // new.csv must be missing.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.csv"});
}

void TestResultsExport::reasonsReadInChinese_data()
{
    // A key for the set-up in the test, not a path. Whatever is not read-only, full or long name
    // takes the file size branch there.
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("reason");
    QTest::newRow("read-only") << "read-only" << QStringLiteral("只读文件系统，不能写入");
    QTest::newRow("full disk") << "full" << QStringLiteral("磁盘空间不足");
    QTest::newRow("name too long") << "long name" << QStringLiteral("文件名或路径过长");
    QTest::newRow("past the file size limit")
        << "size limit" << QStringLiteral("文件过大，超出了系统允许的大小");
}

// The common reasons of a failed export read in Chinese, whatever the
// locale gives the system's own texts; nothing is left behind.
void TestResultsExport::reasonsReadInChinese()
{
    QFETCH(QString, place);
    QFETCH(QString, reason);
    const QString folder = sandbox->makeFolder("reason-" + QString(place).replace(' ', '-'));
    QString target = folder + "/r.csv";
    // Both stay empty unless the row needs them, and whichever was made is undone when the test
    // returns, also after a failed check or a skip.
    std::unique_ptr<ScratchMount> mount;
    std::unique_ptr<FileSizeLimit> limit;
    QStringList before;
    if (place == QLatin1String("read-only") || place == QLatin1String("full")) {
        // Just 256 KB, less than the 512 KB written below.
        mount = std::make_unique<ScratchMount>(folder + "/mount", "size=256k");
        if (!mount->isMounted())
            QSKIP("mounting a scratch file system needs root on Linux");
        target = mount->path() + "/r.csv";
#ifdef Q_OS_LINUX
        // Mounted writable first and then changed to read-only in place, so the failure comes from
        // the file system and not from the folder's permissions.
        if (place == QLatin1String("read-only"))
            QCOMPARE(::mount("tmpfs", QFile::encodeName(mount->path()).constData(), "tmpfs",
                             MS_REMOUNT | MS_RDONLY, nullptr),
                     0);
#endif
        if (place == QLatin1String("full"))
            mount->fill();
    } else if (place == QLatin1String("long name")) {
        // wine keeps names in the host's file system and answers one past
        // its limit as not found.
        if (runsUnderWine())
            QSKIP("wine answers a name too long as a file not found");
        // 304 characters with the extension, past the 255 that common file systems allow for one
        // name.
        target = folder + "/" + QString(300, QLatin1Char('n')) + ".csv";
    } else {
        if (!FileSizeLimit::isSupported())
            QSKIP("no file size limit on this system");
        limit = std::make_unique<FileSizeLimit>(1024);
        QVERIFY(limit->isActive());
    }
    // Taken from the target, because in two of the rows it lies in the mount and not in the folder
    // made above.
    const QString into = QFileInfo(target).path();
    // The comparison at the end needs this listing, since a place may hold files before the write,
    // as the filled mount can.
    before = QDir(into).entryList(QDir::Files | QDir::Hidden);

    QString error;
    QVERIFY(!writeExportFile(target, QByteArray(512 * 1024, 'n'), &error));
    // Lifted before the checks, so that nothing written after the attempt runs into it. On the
    // other rows the pointer is empty and this does nothing.
    limit.reset();
    // The whole text is compared, so the system's own wording may not be added to it.
    QCOMPARE(error, reason);
    QCOMPARE(QDir(into).entryList(QDir::Files | QDir::Hidden), before);
}

void TestResultsExport::neverReplacesWhatIsNoFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("throughLink");
    // Three kinds, each picked directly and through a link, make six rows.
    for (const QString kind : {"fifo", "char", "socket"}) {
        QTest::addRow("%s", qPrintable(kind)) << kind << false;
        QTest::addRow("link to %s", qPrintable(kind)) << kind << true;
    }
}

// A save dialog lets one pick a device or a pipe (as root even /dev/null):
// the new file renamed over it would put a plain file in its place.
void TestResultsExport::neverReplacesWhatIsNoFile()
{
    QFETCH(QString, kind);
    QFETCH(bool, throughLink);
    // The flag goes in as 0 or 1, which gives names such as node-fifo-0 and keeps the rows'
    // folders apart.
    const QString folder =
        sandbox->makeFolder(QStringLiteral("node-%1-%2").arg(kind).arg(throughLink));
    const QString node = folder + "/node.csv";
    QString why;
    // Whether such a node can be made depends on the system and on the user's rights, so a failure
    // here skips the row with the reason given.
    if (!makeSpecialNode(kind, node, &why))
        QSKIP(qPrintable(why));
    // Through a link the chosen path is not itself the node, so a look at the link alone would not
    // reveal what is behind it.
    const QString chosen = throughLink ? folder + "/link.csv" : node;
    if (throughLink)
        QVERIFY(QFile::link(node, chosen));
    // Noted before the attempt: the node has to be of this same type afterwards.
    const QString nodeType = nodeTypeAt(node);
    QString error;
    // Must come back with an error, not wait: opening a pipe for writing can block when nobody
    // reads from it.
    QVERIFY(!writeExportFile(chosen, "x", &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(nodeTypeAt(node), nodeType);
    // The link must survive as well; a file renamed over the chosen path would have replaced it
    // and left the node untouched.
    if (throughLink)
        QCOMPARE(nodeTypeAt(chosen), QStringLiteral("link"));
    // QDir lists pipes, sockets and devices just when System is given; without it the node itself
    // would be missing from the count.
    const auto everything = QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot;
    // The node, plus the link where there is one. Any further entry would be a leftover of the
    // refused write.
    QCOMPARE(QDir(folder).entryList(everything).size(), throughLink ? 2 : 1);
}

QTEST_MAIN(TestResultsExport)
#include "tst_resultsexport.moc"
