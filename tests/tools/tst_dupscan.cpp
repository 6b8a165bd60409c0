#include "searchfixtures.h"
#include "testsandbox.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <memory>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Outcome
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// A guard only: a dupscan that does not end within it has hung.
constexpr int hangGuardMsecs = 120000;

// unprivileged: as root, the child runs as nobody so that permission bits hold.
Outcome runDupscan(const QStringList &arguments, const QString &stdoutFile = QString(), bool unprivileged = false)
{
    QProcess process;
    if (unprivileged && ::geteuid() == 0) {
        process.setChildProcessModifier([] {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(120);
        });
    }
    if (!stdoutFile.isEmpty())
        process.setStandardOutputFile(stdoutFile);
    process.start(QStringLiteral(DUPSCAN_PATH), arguments);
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

    void formats_data();
    void formats();
    void json();
    void unusableFolders_data();
    void unusableFolders();
    void writeErrorIsReported();
    void settingsReadAsTheWindowReads_data();
    void settingsReadAsTheWindowReads();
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
    // A name that would forge a member line, and names with the other
    // escaped characters.
    QVERIFY(writeFile(odd + "/a", "same"));
    QVERIFY(writeFile(odd + "/b\nM\tfake", "same"));
    QVERIFY(writeFile(odd + "/c\\d\re", "same"));
    QVERIFY(writeFile(root + "/names1/report.txt", "alpha\n"));
    QVERIFY(writeFile(root + "/names2/report.txt", "beta\n"));
    QVERIFY(writeFile(root + "/plain/x", "pair"));
    QVERIFY(writeFile(root + "/plain/y", "pair"));
    QVERIFY(writeFile(root + "/conf/empty.conf", ""));
    QVERIFY(writeFile(root + "/conf/byname.conf",
                      "{\"contrast\":{\"md5\":false,\"name\":true},\"depth\":{\"all\":true}}\nignored"));
    QVERIFY(::mkfifo(QFile::encodeName(root + "/conf/fifo").constData(), 0644) == 0);
    QVERIFY(QDir().mkpath(root + "/closed"));
    // dupscan is another process, out of reach of the search clock: the
    // fixtures have to grow old for real, once for the whole program.
    QTest::qWait(2100);
}

void TestDupscan::formats_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray dir = QFile::encodeName(odd);
    // Collection order is by name: "a", "b\n...", "c\\...".
    QTest::newRow("default: escaped lines")
        << QStringList{} << QByteArray("H\t" + dir + "/a\nM\t" + dir + "/c\\\\d\\re\nM\t" + dir + "/b\\nM\\tfake\n");
    QTest::newRow("-0: raw paths, NUL-ended")
        << QStringList{"-0"}
        << QByteArray("H\t" + dir + "/a" + '\0' + "M\t" + dir + "/c\\d\re" + '\0' + "M\t" + dir + "/b\nM\tfake" + '\0');
}

void TestDupscan::formats()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, expected);
    // The trailing slash is dropped as the window would never pass one.
    const Outcome run = runDupscan(options + QStringList{odd + "/"});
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
             (QVariantList{odd + "/a", odd + "/c\\d\re", odd + "/b\nM\tfake"}));
    QCOMPARE(groups[1].toObject().value("paths").toArray().toVariantList(),
             (QVariantList{root + "/plain/x", root + "/plain/y"}));
    const QJsonObject summary = document.value("summary").toObject();
    QCOMPARE(summary.value("groups").toInt(), 2);
    QCOMPARE(summary.value("filesStored").toInt(), 5);
}

void TestDupscan::unusableFolders_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("problem");
    QTest::newRow("missing") << "missing" << "no such folder";
    QTest::newRow("a file") << "plain/x" << "not a folder";
    QTest::newRow("not listable") << "closed" << "cannot be listed";
}

void TestDupscan::unusableFolders()
{
    QFETCH(QString, folder);
    QFETCH(QString, problem);
    const QString bad = root + "/" + folder;
    const QString pairLines = "H\t" + root + "/plain/x\nM\t" + root + "/plain/y\n";
    Outcome refused;
    Outcome kept;
    openUpForOthers(sandbox->root(), root);
    QVERIFY(::chmod(QFile::encodeName(root + "/closed").constData(), 0) == 0);
    refused = runDupscan({bad, root + "/plain"}, QString(), true);
    kept = runDupscan({"--keep-going", bad, root + "/plain"}, QString(), true);
    QVERIFY(::chmod(QFile::encodeName(root + "/closed").constData(), 0755) == 0);
    QCOMPARE(refused.status, 2);
    QVERIFY2(refused.err.contains(QFile::encodeName(bad + ": " + problem)), refused.err.constData());
    QCOMPARE(refused.out, QByteArray());
    QCOMPARE(kept.status, 2);
    QVERIFY2(kept.err.contains(QFile::encodeName(bad + ": " + problem)), kept.err.constData());
    QCOMPARE(QString::fromUtf8(kept.out), pairLines);
}

void TestDupscan::writeErrorIsReported()
{
    const Outcome run = runDupscan({root + "/plain"}, "/dev/full");
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains("could not be written"), run.err.constData());
}

void TestDupscan::settingsReadAsTheWindowReads_data()
{
    QTest::addColumn<QString>("settingsFile");
    QTest::addColumn<bool>("pairedByName");
    // Every flag false: still a search by content.
    QTest::newRow("empty file") << "conf/empty.conf" << false;
    QTest::newRow("name search, first line only") << "conf/byname.conf" << true;
    // Not regular files: the defaults, and neither a hang nor a read without end.
    QTest::newRow("endless device") << "/dev/zero" << false;
    QTest::newRow("pipe without a writer") << "conf/fifo" << false;
    QTest::newRow("missing") << "conf/none.conf" << false;
}

void TestDupscan::settingsReadAsTheWindowReads()
{
    QFETCH(QString, settingsFile);
    QFETCH(bool, pairedByName);
    const QString file = settingsFile.startsWith('/') ? settingsFile : root + "/" + settingsFile;
    const Outcome run = runDupscan({"--settings", file, root + "/names1", root + "/names2"});
    QCOMPARE(run.status, 0);
    const QByteArray byName = QFile::encodeName("H\t" + root + "/names1/report.txt\nM\t" + root
                                                + "/names2/report.txt\n");
    QCOMPARE(run.out, pairedByName ? byName : QByteArray());
}

void TestDupscan::wrongUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("unknown mode") << QStringList{"--mode", "compall", "."} << QByteArray("unknown mode \"compall\"");
    QTest::newRow("no folder") << QStringList{} << QByteArray("no folder given");
    QTest::newRow("two formats") << QStringList{"-0", "--json", "."} << QByteArray("do not go together");
    // Status 1 is a failed write: a script must not take a typo for a full disk.
    QTest::newRow("unknown option") << QStringList{"--frob", "."} << QByteArray("Unknown option 'frob'");
    QTest::newRow("option without its value") << QStringList{"--settings"} << QByteArray("Missing value after '--settings'");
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
    for (const char *part : {"Usage:", "-0", "--json", "--keep-going", "a tab \\t, a newline \\n",
                             "Exit status: 0", "1 the results", "2 wrong usage", "3 no thread",
                             "130 interrupted"})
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
    QFETCH(QString, readAfterFirst);
    QFETCH(int, interrupts);
    QProcess process;
    process.start(QStringLiteral(STALLED_DUPSCAN_PATH), {readAfterFirst, root + "/plain"});
    QVERIFY(process.waitForStarted());
    QByteArray err;
    // Waits for text on stderr while the process runs.
    auto errHas = [&](const QByteArray &text) {
        QTest::qWaitFor([&] {
            err += process.readAllStandardError();
            return err.contains(text) || process.state() == QProcess::NotRunning;
        }, hangGuardMsecs);
        err += process.readAllStandardError();
        return err.contains(text);
    };
    // The end may already have been seen while waiting for a text.
    auto ended = [&](int msecs) { return process.state() == QProcess::NotRunning || process.waitForFinished(msecs); };
    // Never kill(0, …): that would be this test's own process group.
    auto interrupt = [&] { return process.processId() > 0 && ::kill(pid_t(process.processId()), SIGINT) == 0; };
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
}

QTEST_GUILESS_MAIN(TestDupscan)
#include "tst_dupscan.moc"
