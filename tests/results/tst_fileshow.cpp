// "打开文件夹" with the file selected: on Linux the session's file manager
// over D-Bus, here a stand-in on a bus of the test's own; on Windows
// Explorer's command line.
#include "explorerselect.h"
#include "fileshow.h"
#include "filesystemfixtures.h"
#include "localopen.h"
#include "modalanswerer.h"
#include "testsandbox.h"
#include "urlcatcher.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <QtTest>

#include <memory>

#ifdef Q_OS_LINUX
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>

#include <csignal>
#include <cstdio>

#include <sys/types.h>

namespace {

const QString fileManagerName = QStringLiteral("org.freedesktop.FileManager1");

// A session bus of this test alone, set as the session bus before the
// toolkit first looks for one; the toolkit is not up yet, so it is started
// without it.
class PrivateBus
{
public:
    // The daemon prints its address and then its process id, one per line, so the two reads below
    // must keep that order. With --fork the started process exits once the daemon runs in the
    // background, which lets pclose return. If dbus-daemon is not installed, the shell prints
    // nothing to the pipe and address stays empty.
    PrivateBus()
    {
        FILE *out = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 "
                          "2>/dev/null",
                          "r");
        if (!out)
            return;
        char line[1024];
        if (std::fgets(line, sizeof line, out))
            address = QString::fromUtf8(line).trimmed();
        if (std::fgets(line, sizeof line, out))
            pid = QByteArray(line).trimmed().toInt();
        pclose(out);
        // Without a daemon the environment is left as it was, and the empty address makes
        // sessionFileManager skip.
        if (!address.isEmpty())
            qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    }
    ~PrivateBus()
    {
        // pid is still 0 when no daemon was started, and kill(0, ...) would signal the whole
        // process group, this test included.
        if (pid > 0)
            kill(pid, SIGTERM);
    }
    // A copy would stop the same daemon a second time from its own destructor.
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    QString address;

private:
    pid_t pid = 0;
};

// Points to the bus in main, which outlives the test run; the test object has no other way to
// reach it.
PrivateBus *privateBus = nullptr;

// The file manager's ShowItems, which records what it is asked and refuses
// files whose name begins with "refuse".
class FakeFileManager : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QList<QStringList> calls;
    QStringList startupIds;

public slots:
    // Q_SCRIPTABLE is needed because the object is registered with ExportScriptableSlots; without
    // it the slot would not be reachable over the bus. The call is recorded before it may be
    // refused, so a refused request still counts as asked.
    Q_SCRIPTABLE void ShowItems(const QStringList &uris, const QString &startupId)
    {
        calls << uris;
        startupIds << startupId;
        // sendErrorReply comes from QDBusContext and works only while a D-Bus call is being
        // handled. It replaces the normal empty reply, so the caller sees an error.
        if (!uris.isEmpty() && QUrl(uris.first()).fileName().startsWith("refuse"))
            sendErrorReply(QDBusError::Failed, QStringLiteral("cannot show"));
    }
};

} // namespace
#endif

class TestFileShow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
#ifdef Q_OS_LINUX
    void sessionFileManager_data();
    void sessionFileManager();
#endif
#ifdef Q_OS_WIN
    void explorerCommandLine_data();
    void explorerCommandLine();
#endif

private:
    std::unique_ptr<TestSandbox> sandbox;
    UrlCatcher catcher;
    QString folderA;
    QString folderB;
};

void TestFileShow::initTestCase()
{
    sandbox = std::make_unique<TestSandbox>();
    folderA = sandbox->makeFolder("甲 a");
    folderB = sandbox->makeFolder("b");
    QVERIFY(writeFile(folderA + "/文件 #1.txt", "a"));
    QVERIFY(writeFile(folderB + "/refuse.txt", "b"));
    // From here on QDesktopServices hands file URLs to the catcher, so a folder that would be
    // opened on the desktop is recorded instead.
    QDesktopServices::setUrlHandler("file", &catcher, "openUrl");
}

void TestFileShow::init()
{
    // Runs before each data row. The tests compare the whole list of URLs, so one left from an
    // earlier row would fail the next.
    catcher.urls.clear();
}

void TestFileShow::cleanupTestCase()
{
    // The handler refers to a member of this object, so it is taken out before the object goes.
    QDesktopServices::unsetUrlHandler("file");
}

#ifdef Q_OS_LINUX
void TestFileShow::sessionFileManager_data()
{
    QTest::addColumn<bool>("offered");   // the bus has the file manager's name
    QTest::addColumn<QString>("file");   // asked for, under the sandbox
    QTest::addColumn<bool>("asked");     // ShowItems was called
    QTest::addColumn<QString>("opened"); // the folder opened instead
    // The space, the "#" and the Chinese characters need percent-encoding in the URI; a bare "#"
    // would begin a fragment and cut the file name short.
    QTest::newRow("shown selected") << true << "甲 a/文件 #1.txt" << true << "";
    QTest::newRow("the file manager refuses: its folder") << true << "b/refuse.txt" << true << "b";
    QTest::newRow("no file manager on the bus: its folder")
        << false << "甲 a/文件 #1.txt" << false << "甲 a";
    // The file manager is there but is not asked, as the file does not exist; its folder still
    // does and is opened.
    QTest::newRow("a file that is gone: its folder") << true << "甲 a/gone.txt" << false << "甲 a";
}

void TestFileShow::sessionFileManager()
{
    if (!privateBus || privateBus->address.isEmpty())
        QSKIP("no dbus-daemon to start a bus of the test's own");
    QFETCH(bool, offered);
    QFETCH(QString, file);
    QFETCH(bool, asked);
    QFETCH(QString, opened);
    const QString path = sandbox->root() + "/" + file;

    FakeFileManager fake;
    // A named connection apart from the default session one, so it can be closed by name after
    // each row and made afresh for the next.
    QDBusConnection service = QDBusConnection::connectToBus(privateBus->address, "fake");
    QVERIFY(service.isConnected());
    // The object goes up before the name is taken, so whoever finds the name on the bus also finds
    // ShowItems behind it.
    QVERIFY(service.registerObject("/org/freedesktop/FileManager1", &fake,
                                   QDBusConnection::ExportScriptableSlots));
    if (offered)
        QVERIFY(service.registerService(fileManagerName));

    // Counted at the end: a refusal or a missing file manager must lead to the folder without a
    // notice to the user.
    ModalAnswerer notices;
    QObject context;
    openFolderShowing(path, &context);
    if (asked) {
        // The request arrives through the event loop, so QTRY_COMPARE keeps processing events
        // until it is there or the wait runs out.
        QTRY_COMPARE(fake.calls.size(), 1);
        QCOMPARE(fake.calls.first(),
                 QStringList({QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)}));
        QCOMPARE(fake.startupIds, QStringList({QString()}));
    }
    if (!opened.isEmpty()) {
        QTRY_COMPARE(catcher.urls,
                     QList<QUrl>({QUrl::fromLocalFile(sandbox->root() + "/" + opened)}));
    } else {
        // A refused file asked after it: its folder opening shows that the
        // answer to the first was in, and opened nothing.
        openFolderShowing(folderB + "/refuse.txt", &context);
        QTRY_COMPARE(catcher.urls, QList<QUrl>({QUrl::fromLocalFile(folderB)}));
    }
    // Looked at after the folder has opened, when the choice against the file manager has already
    // been made.
    if (!asked)
        QVERIFY(fake.calls.isEmpty());
    QCOMPARE(notices.seenCount(), 0);

    if (offered)
        QVERIFY(service.unregisterService(fileManagerName));
    // The fake is a local object of this row, so it leaves the bus before it is destroyed.
    service.unregisterObject("/org/freedesktop/FileManager1");
    QDBusConnection::disconnectFromBus("fake");
}
#endif

#ifdef Q_OS_WIN
void TestFileShow::explorerCommandLine_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("arguments");
    // Slashes become backslashes and the path is put in quotes after "/select,". The quotes keep
    // spaces and commas inside the path, as the next row needs.
    QTest::newRow("plain") << "C:/data/a.txt"
                           << "/select,\"C:\\data\\a.txt\"";
    QTest::newRow("spaces and a comma") << "C:/my data/a, b.txt"
                                        << "/select,\"C:\\my data\\a, b.txt\"";
    QTest::newRow("Chinese and emoji") << "D:/普通/照片 😀.jpg"
                                       << "/select,\"D:\\普通\\照片 😀.jpg\"";
    // Both leading slashes of a share are turned, so "//server" becomes "\\server" and stays a
    // network path.
    QTest::newRow("a share") << "//server/share/a.txt"
                             << "/select,\"\\\\server\\share\\a.txt\"";
}

void TestFileShow::explorerCommandLine()
{
    QFETCH(QString, file);
    QTEST(explorerSelectArguments(file), "arguments");
}
#endif

// Written out in place of QTEST_MAIN because the bus address must be in the environment before
// QApplication is made. Locals go in reverse order, so the daemon is stopped after the application
// is gone.
int main(int argc, char **argv)
{
#ifdef Q_OS_LINUX
    PrivateBus bus;
    privateBus = &bus;
#endif
    QApplication app(argc, argv);
    TestFileShow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fileshow.moc"
