#include "filesystemfixtures.h"
#include "searchfixtures.h"
#include "testsandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

#include <csignal>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

struct Outcome
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// A guard only: a dupscan that does not end within it has hung.
constexpr int hangGuardMsecs = 120000;

#ifdef Q_OS_WIN
// Windows takes no tab, line break, carriage return or backslash in a name:
// names beyond ASCII there, which nothing escapes.
const QStringList oddNames = {QStringLiteral("a"), QString::fromUtf8("b ünï 😀"),
                              QString::fromUtf8("c 照片")};
const QStringList oddEscaped = oddNames;
#else
// A name that would forge a member line, and names with the other escaped
// characters.
const QStringList oddNames = {QStringLiteral("a"), QStringLiteral("b\nM\tfake"),
                              QStringLiteral("c\\d\re")};
const QStringList oddEscaped = {QStringLiteral("a"), QStringLiteral("b\\nM\\tfake"),
                                QStringLiteral("c\\\\d\\re")};
#endif

// A path as dupscan writes it: with "\\" between folders on Windows.
QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The build gives a program's path; on Windows relative to this test's
// folder, since the build's own paths are not the system's under an emulator.
QString programPath(const QString &path)
{
    return QDir::isRelativePath(path)
        ? QCoreApplication::applicationDirPath() + QLatin1Char('/') + path
        : path;
}

// unprivileged: as root, the child runs as nobody so that permission bits hold.
#ifdef Q_OS_UNIX
// Whether a user other than the owner may run the program: every folder above
// it must let others pass (a build under a private temporary folder does not).
bool othersMayRun(const QString &program)
{
    for (QString path = program; !path.isEmpty() && path != QLatin1String("/");
         path = QFileInfo(path).absolutePath()) {
        struct stat st;
        if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !(st.st_mode & S_IXOTH))
            return false;
    }
    return true;
}
#endif

// fileSizeLimit: the bytes a file dupscan writes may grow to (ulimit -f),
// with SIGXFSZ as a shell leaves it; none when negative. program: another
// build of dupscan (HOOKED_DUPSCAN_PATH, …), else dupscan.
Outcome runDupscan(const QStringList &arguments, const QString &stdoutFile = QString(),
                   bool unprivileged = false, long long fileSizeLimit = -1,
                   const QString &program = QStringLiteral(DUPSCAN_PATH))
{
    QProcess process;
#ifdef Q_OS_UNIX
    const bool dropRoot = unprivileged && ::geteuid() == 0;
    if (dropRoot || fileSizeLimit >= 0) {
        process.setChildProcessModifier([dropRoot, fileSizeLimit] {
            if (fileSizeLimit >= 0) {
                std::signal(SIGXFSZ, SIG_DFL);
                const rlimit limit{rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
                if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                    ::_exit(121);
            }
            if (dropRoot && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(120);
        });
    }
#else
    Q_UNUSED(unprivileged);
    Q_UNUSED(fileSizeLimit);
#endif
    if (!stdoutFile.isEmpty())
        process.setStandardOutputFile(stdoutFile);
    process.start(programPath(program), arguments);
    Outcome outcome;
    if (!process.waitForFinished(hangGuardMsecs)) {
        process.kill();
        process.waitForFinished();
        outcome.err = "dupscan did not end";
        return outcome;
    }
    outcome.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    outcome.out = process.readAllStandardOutput();
    outcome.err = process.readAllStandardError();
    return outcome;
}

} // namespace

class TestDupscan : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void formats_data();
    void formats();
    void json();
    void jsonFiles();
    void narrowedByOptions_data();
    void narrowedByOptions();
    void namesBeyondAscii();
    void unusableFolders_data();
    void unusableFolders();
    void leftOutCountedApart_data();
    void leftOutCountedApart();
    void outOfMemoryEndsWithTheSummary_data();
    void outOfMemoryEndsWithTheSummary();
    void writeErrorIsReported_data();
    void writeErrorIsReported();
    void settingsReadAsTheWindowReads_data();
    void settingsReadAsTheWindowReads();
    void damagedSettingsReadAsTheDefaults_data();
    void damagedSettingsReadAsTheDefaults();
    void wrongUsage_data();
    void wrongUsage();
    void helpNamesFormatsAndStatuses_data();
    void helpNamesFormatsAndStatuses();
    void interrupts_data();
    void interrupts();

private:
    std::unique_ptr<TestSandbox> sandbox;
    QString root;
    QString odd;
};

void TestDupscan::initTestCase()
{
    sandbox = std::make_unique<TestSandbox>();
    root = sandbox->makeFolder("dupscan");
    odd = root + "/odd";
    for (const QString &name : oddNames)
        QVERIFY(writeFile(odd + "/" + name, "same"));
    QVERIFY(writeFile(root + "/names1/report.txt", "alpha\n"));
    QVERIFY(writeFile(root + "/names2/report.txt", "beta\n"));
    QVERIFY(writeFile(root + "/plain/x", "pair"));
    QVERIFY(writeFile(root + "/plain/y", "pair"));
    QVERIFY(writeFile(root + "/conf/empty.conf", ""));
    QVERIFY(writeFile(
        root + "/conf/byname.conf",
        "{\"contrast\":{\"md5\":false,\"name\":true},\"depth\":{\"all\":true}}\nignored"));
    // Four copies and a hidden fifth: the defaults find one group of four.
    for (const char *name : {"a", "b", "c", "d", ".e"})
        QVERIFY(writeFile(root + "/four/" + name, "copy"));
    QVERIFY(writeFile(root + "/conf/cut.conf", "{\"contrast\":{\"md5\":tr"));
    QVERIFY(writeFile(root + "/conf/pretty.conf",
                      "{\n  \"contrast\": {\"md5\": false, \"name\": true},\n"
                      "  \"depth\": {\"all\": false, \"first\": true}\n}\n"));
    QVERIFY(writeFile(root + "/conf/long.conf",
                      QByteArray(64 * 1024, ' ') + "{\"depth\":{\"first\":true}}\n"));
#ifdef Q_OS_UNIX
    QVERIFY(::mkfifo(QFile::encodeName(root + "/conf/fifo").constData(), 0644) == 0);
#endif
    // Names beyond ASCII, outside the 16-bit range too, in folders and files.
    const std::pair<const char *, const char *> wide[] = {
        {"报告/照片.jpg", "photo"}, {"报告/文档/照片.jpg", "photo"}, {"报告/солнце.txt", "other"},
        {"ünï/ünï.txt", "accent"},  {"ünï/Ünïcode.txt", "accent"},   {"😀/😀 𝔘.txt", "emoji"},
        {"😀/x.txt", "emoji"}};
    for (const auto &[name, content] : wide)
        QVERIFY(writeFile(root + "/wide/" + QString::fromUtf8(name), content));
    QVERIFY(QDir().mkpath(root + "/closed"));
    // A pair, a third copy in a folder whose listing fails (see
    // hookeddupscan), and a name that cannot be decoded where there are such.
    QVERIFY(writeFile(root + "/leftout/p1", "copy"));
    QVERIFY(writeFile(root + "/leftout/p2", "copy"));
    QVERIFY(writeFile(root + "/leftout/refused/p3", "copy"));
    if (undecodableNamesPossible())
        QVERIFY(makeUndecodableFile(root + "/leftout", "bad"));
    // Pairs of 10 bytes, 2 KB and 3 KB, and copies of the 2 KB one in
    // folders to leave out.
    for (const char *folder : {"range/a", "range/b"}) {
        QVERIFY(writeFile(root + "/" + folder + "/b10", QByteArray(10, 's')));
        QVERIFY(writeFile(root + "/" + folder + "/k2", QByteArray(2048, 'm')));
        QVERIFY(writeFile(root + "/" + folder + "/k3", QByteArray(3072, 'l')));
    }
    QVERIFY(writeFile(root + "/range/b/node_modules/k2", QByteArray(2048, 'm')));
    QVERIFY(writeFile(root + "/range/b/pip-cache/k2", QByteArray(2048, 'm')));
    QVERIFY(writeFile(root + "/conf/range.conf",
                      "{\"contrast\":{\"md5\":true,\"name\":false},\"depth\":{\"all\":true},"
                      "\"folders\":{\"exclude\":[\"node_modules\"]},"
                      "\"size\":{\"max\":2048,\"min\":2048}}\n"));
    // A file with a second name outside the search, and its copy.
    QVERIFY(writeFile(root + "/linked/a", "linked copy"));
    QVERIFY(writeFile(root + "/linked/b", "linked copy"));
    QVERIFY(makeHardLink(root + "/linked/a", root + "/conf/a-elsewhere"));
    // dupscan is another process, out of reach of the search clock: the
    // fixtures have to grow old for real, once for the whole program.
    QTest::qWait(2100);
}

void TestDupscan::cleanupTestCase()
{
    // The toolkit cannot name this file to remove it with the sandbox.
    removeUndecodableFile(root + "/leftout", "bad");
    sandbox.reset();
}

void TestDupscan::formats_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray dir = shown(odd + "/").toUtf8();
    // Collection order is by name: "a", "b...", "c...".
    const QByteArray lines = "H\t" + dir + oddEscaped[0].toUtf8() + "\nM\t" + dir
        + oddEscaped[2].toUtf8() + "\nM\t" + dir + oddEscaped[1].toUtf8() + "\n";
    QTest::newRow("default: escaped lines") << QStringList{} << odd + "/" << lines;
#ifdef Q_OS_WIN
    // Given in the system's form, the folder is searched as the same.
    QTest::newRow("default, the folder given with backslashes")
        << QStringList{} << shown(odd + "/") << lines;
#endif
    QTest::newRow("-0: raw paths, NUL-ended")
        << QStringList{"-0"} << odd + "/"
        << QByteArray("H\t" + dir + oddNames[0].toUtf8() + '\0' + "M\t" + dir + oddNames[2].toUtf8()
                      + '\0' + "M\t" + dir + oddNames[1].toUtf8() + '\0');
}

void TestDupscan::formats()
{
    QFETCH(QStringList, options);
    QFETCH(QString, folder);
    QFETCH(QByteArray, expected);
    // The trailing slash is dropped as the window would never pass one.
    const Outcome run = runDupscan(options + QStringList{folder});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, expected);
}

void TestDupscan::json()
{
    const Outcome run = runDupscan({"--json", odd, root + "/plain"});
    QCOMPARE(run.status, 0);
    QJsonParseError error;
    const QJsonObject document = QJsonDocument::fromJson(run.out, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonArray groups = document.value("groups").toArray();
    QCOMPARE(groups.size(), 2);
    QCOMPARE(groups[0].toObject().value("paths").toArray().toVariantList(),
             (QVariantList{shown(odd + "/" + oddNames[0]), shown(odd + "/" + oddNames[2]),
                           shown(odd + "/" + oddNames[1])}));
    QCOMPARE(groups[1].toObject().value("paths").toArray().toVariantList(),
             (QVariantList{shown(root + "/plain/x"), shown(root + "/plain/y")}));
    const QJsonObject summary = document.value("summary").toObject();
    QCOMPARE(summary.value("groups").toInt(), 2);
    QCOMPARE(summary.value("filesStored").toInt(), 5);
}

// Each group tells the size of a copy and, per path in the same order, the
// file's size, modification time (local, with its offset) and names.
void TestDupscan::jsonFiles()
{
    const bool shanghai = useShanghaiTime();
    const Outcome run = runDupscan({"--json", root + "/linked"});
    QCOMPARE(run.status, 0);
    const QJsonArray groups = QJsonDocument::fromJson(run.out).object().value("groups").toArray();
    QCOMPARE(groups.size(), 1);
    const QJsonObject group = groups[0].toObject();
    const QStringList paths{shown(root + "/linked/a"), shown(root + "/linked/b")};
    QCOMPARE(group.value("paths").toArray().toVariantList(),
             QVariantList(paths.begin(), paths.end()));
    QCOMPARE(group.value("size").toInteger(), qint64(11));
    const QJsonArray files = group.value("files").toArray();
    QCOMPARE(files.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QJsonObject file = files[i].toObject();
        QCOMPARE(file.value("path").toString(), paths[i]);
        QCOMPARE(file.value("size").toInteger(), qint64(11));
        QCOMPARE(file.value("links").toInt(), i == 0 ? 2 : 1);
        const QString modified = file.value("modified").toString();
        QVERIFY2(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d$")
                     .match(modified)
                     .hasMatch(),
                 qPrintable(modified));
        if (shanghai)
            QVERIFY2(modified.endsWith("+08:00"), qPrintable(modified));
        const QDateTime written = QDateTime::fromString(modified, Qt::ISODate);
        const QDateTime actual = QFileInfo(paths[i]).lastModified();
        QCOMPARE(written.toSecsSinceEpoch(), actual.toSecsSinceEpoch());
    }
}

void TestDupscan::narrowedByOptions_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("found"); // below range/
    const QStringList pair10{"H a/b10", "M b/b10"};
    const QStringList pair2k{"H a/k2", "M b/pip-cache/k2", "M b/node_modules/k2", "M b/k2"};
    const QStringList pair3k{"H a/k3", "M b/k3"};
    QTest::newRow("no options") << QStringList{} << pair10 + pair2k + pair3k;
    QTest::newRow("bytes") << QStringList{"--min-size", "11"} << pair2k + pair3k;
    QTest::newRow("K") << QStringList{"--min-size", "3K"} << pair3k;
    QTest::newRow("k") << QStringList{"--max-size", "2k"} << pair10 + pair2k;
    QTest::newRow("equal bounds") << QStringList{"--min-size", "2048", "--max-size", "2K"}
                                  << pair2k;
    QTest::newRow("0 is no bound")
        << QStringList{"--min-size", "0", "--max-size", "0"} << pair10 + pair2k + pair3k;
    QTest::newRow("M above every file") << QStringList{"--min-size", "1M"} << QStringList{};
    QTest::newRow("G") << QStringList{"--max-size", "1G"} << pair10 + pair2k + pair3k;
    QTest::newRow("excluded folders, repeated")
        << QStringList{"--max-size",       "2K",           "--min-size",       "2K",
                       "--exclude-folder", "node_modules", "--exclude-folder", "*-cache"}
        << QStringList{"H a/k2", "M b/k2"};
    // The settings file asks for 2 KB files and leaves node_modules out.
    QTest::newRow("a bound overrides the settings")
        << QStringList{"--settings", root + "/conf/range.conf", "--min-size", "0", "--max-size",
                       "0",          "--exclude-folder",        "*-cache"}
        << pair10 + QStringList{"H a/k2", "M b/node_modules/k2", "M b/k2"} + pair3k;
    QTest::newRow("the folder list replaces the settings' list")
        << QStringList{"--settings",       root + "/conf/range.conf",
                       "--exclude-folder", "*-cache",
                       "--min-size",       "2K",
                       "--max-size",       "2K"}
        << QStringList{"H a/k2", "M b/node_modules/k2", "M b/k2"};
}

void TestDupscan::narrowedByOptions()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, found);
    const Outcome run = runDupscan(options + QStringList{root + "/range/a", root + "/range/b"});
    QCOMPARE(run.status, 0);
    QStringList lines;
    for (const QString &line : QString::fromUtf8(run.out).split('\n', Qt::SkipEmptyParts))
        lines << QDir::fromNativeSeparators(QString(line).replace('\t', ' '))
                     .replace(root + "/range/", QString());
    QCOMPARE(lines, found);
}

// Every name reaches the system and the output whole: nothing passes
// through an 8-bit code page.
void TestDupscan::namesBeyondAscii()
{
    const Outcome run = runDupscan({root + "/wide"});
    QCOMPARE(run.status, 0);
    const QString wide = root + "/wide/";
    QCOMPARE(QString::fromUtf8(run.out).split('\n'),
             (QStringList{
                 "H\t" + shown(wide + "ünï/ünï.txt"), "M\t" + shown(wide + "ünï/Ünïcode.txt"),
                 "H\t" + shown(wide + "报告/照片.jpg"), "M\t" + shown(wide + "报告/文档/照片.jpg"),
                 "H\t" + shown(wide + "😀/x.txt"), "M\t" + shown(wide + "😀/😀 𝔘.txt"), ""}));
    QVERIFY2(run.err.contains("files unreadable: 0,"), run.err.constData());
}

void TestDupscan::unusableFolders_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("problem");
    QTest::newRow("missing") << "missing"
                             << "no such folder";
    QTest::newRow("a file") << "plain/x"
                            << "not a folder";
    QTest::newRow("not listable") << "closed"
                                  << "cannot be listed";
}

void TestDupscan::unusableFolders()
{
    QFETCH(QString, folder);
    QFETCH(QString, problem);
    const QString bad = root + "/" + folder;
    const QString pairLines =
        "H\t" + shown(root + "/plain/x") + "\nM\t" + shown(root + "/plain/y") + "\n";
    Outcome refused;
    Outcome kept;
#ifdef Q_OS_UNIX
    if (::geteuid() == 0 && !othersMayRun(programPath(QStringLiteral(DUPSCAN_PATH))))
        QSKIP("run as root, dupscan is tried as nobody, who cannot reach the build folder here");
    openUpForOthers(sandbox->root(), root);
    QVERIFY(::chmod(QFile::encodeName(root + "/closed").constData(), 0) == 0);
#else
    if (folder == "closed")
        QSKIP("a Windows folder is kept from being listed by access rights alone, which wine does "
              "not enforce");
#endif
    refused = runDupscan({bad, root + "/plain"}, QString(), true);
    kept = runDupscan({"--keep-going", bad, root + "/plain"}, QString(), true);
#ifdef Q_OS_UNIX
    QVERIFY(::chmod(QFile::encodeName(root + "/closed").constData(), 0755) == 0);
#endif
    QCOMPARE(refused.status, 2);
    QVERIFY2(refused.err.contains((shown(bad) + ": " + problem).toUtf8()), refused.err.constData());
    QCOMPARE(refused.out, QByteArray());
    QCOMPARE(kept.status, 2);
    QVERIFY2(kept.err.contains((shown(bad) + ": " + problem).toUtf8()), kept.err.constData());
    QCOMPARE(QString::fromUtf8(kept.out), pairLines);
}

void TestDupscan::leftOutCountedApart_data()
{
    QTest::addColumn<bool>("json");
    QTest::newRow("text") << false;
    QTest::newRow("json") << true;
}

// A folder whose listing fails and a name that cannot be decoded are each
// counted under their own words, apart from the files that cannot be read.
void TestDupscan::leftOutCountedApart()
{
    QFETCH(bool, json);
    const QString folder = root + "/leftout";
    QStringList arguments{"io-error", folder};
    if (json)
        arguments.insert(1, "--json");
    const Outcome run =
        runDupscan(arguments, QString(), false, -1, QStringLiteral(HOOKED_DUPSCAN_PATH));
    QCOMPARE(run.status, 0);
    const int undecodable = undecodableNamesPossible() ? 1 : 0;
    const QByteArray figures =
        QByteArray("files unreadable: 0, folders unreadable: 1, names undecodable: ")
        + QByteArray::number(undecodable) + ",";
    QVERIFY2(run.err.contains(figures), run.err.constData());
    if (!json) {
        QCOMPARE(QString::fromUtf8(run.out),
                 "H\t" + shown(folder + "/p1") + "\nM\t" + shown(folder + "/p2") + "\n");
        return;
    }
    const QJsonObject summary =
        QJsonDocument::fromJson(run.out).object().value("summary").toObject();
    QCOMPARE(summary.value("foldersUnreadable").toInt(-1), 1);
    QCOMPARE(summary.value("namesUndecodable").toInt(-1), undecodable);
    QCOMPARE(summary.value("filesUnreadable").toInt(-1), 0);
    QCOMPARE(summary.value("filesStored").toInt(-1), 2);
}

void TestDupscan::outOfMemoryEndsWithTheSummary_data()
{
    QTest::addColumn<bool>("json");
    QTest::newRow("text") << false;
    QTest::newRow("json") << true;
}

// Out of memory on a walk thread, dupscan ends the search, says so with its
// summary line and exits 3, as when it gets no thread: no abort, and no
// results that would look complete.
void TestDupscan::outOfMemoryEndsWithTheSummary()
{
    QFETCH(bool, json);
    QStringList arguments{"out-of-memory", root + "/leftout", root + "/plain"};
    if (json)
        arguments.insert(1, "--json");
    const Outcome run =
        runDupscan(arguments, QString(), false, -1, QStringLiteral(HOOKED_DUPSCAN_PATH));
    QCOMPARE(run.status, 3);
    QVERIFY2(run.err.contains("dupscan: the system ran out of memory: the search stopped"),
             run.err.constData());
    QVERIFY2(run.err.contains("files collected: "), run.err.constData());
    QCOMPARE(run.out, QByteArray());
}

void TestDupscan::writeErrorIsReported_data()
{
    QTest::addColumn<bool>("sizeLimit");
    QTest::addColumn<QString>("reason");
    QTest::newRow("full device") << false << QStringLiteral("磁盘空间不足");
    // As under `ulimit -f`: a failed write too, not the end of dupscan.
    QTest::newRow("past the file size limit")
        << true << QStringLiteral("文件过大，超出了系统允许的大小");
}

// Results that could not be written in full: status 1, and why, in Chinese.
void TestDupscan::writeErrorIsReported()
{
    QFETCH(bool, sizeLimit);
    QFETCH(QString, reason);
#ifndef Q_OS_LINUX
    QSKIP("no device that refuses writes, as /dev/full, nor a file size limit on this system");
#endif
    const QString out = sizeLimit ? root + "/limited.json" : QStringLiteral("/dev/full");
    const Outcome run = runDupscan({"--json", root + "/plain"}, out, false, sizeLimit ? 64 : -1);
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains("could not be written in full: " + reason.toUtf8()),
             run.err.constData());
    // The summary still comes.
    QVERIFY2(run.err.contains("files collected"), run.err.constData());
    if (sizeLimit)
        QFile::remove(out);
}

void TestDupscan::settingsReadAsTheWindowReads_data()
{
    QTest::addColumn<QString>("settingsFile");
    QTest::addColumn<bool>("pairedByName");
    // A damaged file: the defaults, a search by content.
    QTest::newRow("empty file") << "conf/empty.conf" << false;
    QTest::newRow("name search, first line only") << "conf/byname.conf" << true;
    // Not regular files: the defaults, and neither a hang nor a read without end.
#ifdef Q_OS_WIN
    QTest::newRow("device") << "NUL" << false;
#else
    QTest::newRow("endless device") << "/dev/zero" << false;
    QTest::newRow("pipe without a writer") << "conf/fifo" << false;
#endif
    QTest::newRow("missing") << "conf/none.conf" << false;
}

void TestDupscan::settingsReadAsTheWindowReads()
{
    QFETCH(QString, settingsFile);
    QFETCH(bool, pairedByName);
    const QString file = settingsFile.startsWith('/') || settingsFile == "NUL"
        ? settingsFile
        : root + "/" + settingsFile;
    const Outcome run = runDupscan({"--settings", file, root + "/names1", root + "/names2"});
    QCOMPARE(run.status, 0);
    const QByteArray byName = QString("H\t" + shown(root + "/names1/report.txt") + "\nM\t"
                                      + shown(root + "/names2/report.txt") + "\n")
                                  .toUtf8();
    QCOMPARE(run.out, pairedByName ? byName : QByteArray());
}

void TestDupscan::damagedSettingsReadAsTheDefaults_data()
{
    QTest::addColumn<QString>("settingsFile");
    QTest::newRow("cut in the middle") << "conf/cut.conf";
    QTest::newRow("pretty-printed over several lines") << "conf/pretty.conf";
    QTest::newRow("a first line past 64 KB") << "conf/long.conf";
    QTest::newRow("empty file") << "conf/empty.conf";
    // Never read whole: neither the memory nor the time of 3 GB.
    QTest::newRow("a 3 GB sparse file") << "conf/huge.conf";
}

// Read as the window and the dialog read it: the defaults, with a word on
// stderr, never every option off.
void TestDupscan::damagedSettingsReadAsTheDefaults()
{
    QFETCH(QString, settingsFile);
    const QString file = root + "/" + settingsFile;
    if (settingsFile == "conf/huge.conf") {
        QFile huge(file);
        QVERIFY(huge.open(QIODevice::WriteOnly));
        if (!huge.resize(3LL * 1024 * 1024 * 1024))
            QSKIP("no room for a sparse file of 3 GB here");
    }
    const Outcome defaults = runDupscan({root + "/four"});
    const Outcome run = runDupscan({"--settings", file, root + "/four"});
    if (settingsFile == "conf/huge.conf")
        QFile::remove(file);
    QCOMPARE(run.status, 0);
    const QByteArray four =
        QString("H\t%1a\nM\t%1d\nM\t%1c\nM\t%1b\n").arg(shown(root + "/four/")).toUtf8();
    QCOMPARE(defaults.out, four);
    QCOMPARE(run.out, four);
    QVERIFY2(run.err.contains(QString("dupscan: %1 is damaged").arg(shown(file)).toUtf8()),
             run.err.constData());
    QVERIFY2(run.err.contains("the defaults apply"), run.err.constData());
    QVERIFY(!defaults.err.contains("damaged"));
}

void TestDupscan::wrongUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("unknown mode") << QStringList{"--mode", "compall", "."}
                                  << QByteArray("unknown mode \"compall\"");
    QTest::newRow("no folder") << QStringList{} << QByteArray("no folder given");
    QTest::newRow("two formats") << QStringList{"-0", "--json", "."}
                                 << QByteArray("do not go together");
    // Status 1 is a failed write: a script must not take a typo for a full disk.
    QTest::newRow("unknown option")
        << QStringList{"--frob", "."} << QByteArray("Unknown option 'frob'");
    QTest::newRow("option without its value")
        << QStringList{"--settings"} << QByteArray("Missing value after '--settings'");
    for (const char *size : {"10X", "-5", "", "1.5M", "K", "2 KB", "99999999999G", "0x10"})
        QTest::addRow("size \"%s\"", size) << QStringList{"--min-size", size, "."}
                                           << QByteArray("--min-size \"") + size + "\" is no size";
    QTest::newRow("largest size below the smallest")
        << QStringList{"--min-size", "2K", "--max-size", "1K", "."}
        << QByteArray("the largest size is below the smallest");
}

void TestDupscan::wrongUsage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, message);
    const Outcome run = runDupscan(arguments);
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(message), run.err.constData());
    QCOMPARE(run.out, QByteArray());
}

void TestDupscan::helpNamesFormatsAndStatuses_data()
{
    QTest::addColumn<QString>("option");
    for (const char *option : {"--help", "-h", "--help-all"})
        QTest::newRow(option) << QString::fromLatin1(option);
}

void TestDupscan::helpNamesFormatsAndStatuses()
{
    QFETCH(QString, option);
    const Outcome run = runDupscan({option});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QByteArray());
    for (const char *part :
         {"Usage:", "-0", "--json", "--keep-going", "--min-size", "--max-size", "--exclude-folder",
          "\"files\"", "\"links\"", "a tab \\t, a newline \\n", "Exit status: 0", "1 the results",
          "2 wrong usage", "3 no thread", "130 interrupted"})
        QVERIFY2(run.out.contains(part), part);
}

void TestDupscan::interrupts_data()
{
    QTest::addColumn<QString>("readAfterFirst"); // what the first Ctrl+C does to the hung read
    QTest::addColumn<int>("interrupts");
    // The search stops and ends as usual, its summary still written.
    QTest::newRow("one Ctrl+C, the read returns") << "release" << 1;
    // Nothing ends the read: the second ends dupscan at once.
    QTest::newRow("two, the read never returns") << "hang" << 2;
}

// Ctrl+C: the first asks the search to stop, a second ends dupscan at once,
// even while a read never returns; either way the status is 130.
void TestDupscan::interrupts()
{
#ifndef Q_OS_UNIX
    QSKIP("a Ctrl+C reaches another program on Windows only through a console both share");
#else
    QFETCH(QString, readAfterFirst);
    QFETCH(int, interrupts);
    QProcess process;
    process.start(programPath(QStringLiteral(STALLED_DUPSCAN_PATH)),
                  {readAfterFirst, root + "/plain"});
    QVERIFY(process.waitForStarted());
    QByteArray err;
    // Waits for text on stderr while the process runs.
    auto errHas = [&](const QByteArray &text) {
        // What stderr holds decides, not how the wait ended.
        static_cast<void>(QTest::qWaitFor(
            [&] {
                err += process.readAllStandardError();
                return err.contains(text) || process.state() == QProcess::NotRunning;
            },
            hangGuardMsecs));
        err += process.readAllStandardError();
        return err.contains(text);
    };
    // The end may already have been seen while waiting for a text.
    auto ended = [&](int msecs) {
        return process.state() == QProcess::NotRunning || process.waitForFinished(msecs);
    };
    // Never kill(0, …): that would be this test's own process group.
    auto interrupt = [&] {
        return process.processId() > 0 && ::kill(pid_t(process.processId()), SIGINT) == 0;
    };
    QVERIFY2(errHas("stalled\n"), err.constData());
    QVERIFY(interrupt());
    QVERIFY2(errHas("stopping"), err.constData());
    if (interrupts == 2) {
        // Held by the read.
        QVERIFY(!ended(300));
        QVERIFY(interrupt());
        QVERIFY(ended(2000));
    } else {
        QVERIFY(ended(hangGuardMsecs));
        err += process.readAllStandardError();
        QVERIFY2(err.contains("files collected: 2,"), err.constData());
    }
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 130);
#endif
}

QTEST_GUILESS_MAIN(TestDupscan)
#include "tst_dupscan.moc"
