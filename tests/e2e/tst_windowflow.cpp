// Searches on a small tree, driven through the main window's own widgets:
// folders added in the chooser, rows read off the results table, files moved
// to the sandbox's recycle bin and looked at in the details dialog.
#include "filesystemfixtures.h"
#include "mainwindow.h"
#include "modalanswerer.h"
#include "searchclock.h"
#include "testsandbox.h"
#include "urlcatcher.h"
#include "fileshowcatcher.h"
#include "trashedfile.h"
#include "windowdriver.h"
#include "workerfind.h"
#include "resultsview.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QUrl>
#include <QDir>
#include <QtTest>

#include <memory>

#ifdef Q_OS_LINUX
#include <pthread.h>
#endif

namespace {

// Used both ways: it parses the fixture times in setModificationTime and formats the creation time
// expected in detailsDialog. It names no zone, so both ends work in local time.
const char timeFormat[] = "yyyy-MM-dd hh:mm:ss";

// One file of the tree. The path is relative to the tree's root and starts with the folder, A or
// B, that a test adds to the window.
struct FixtureFile
{
    const char *path;
    // Equal content is what puts files in one group, so a change here changes the expected rows
    // too.
    QByteArray content;
    const char *mtime; // local time
};

// Two folders: copies across them, copies inside each, a file of its own.
const QList<FixtureFile> &fixtureFiles()
{
    // The contents make four groups: "alpha" three times, 1536 bytes of "c" twice, "zulu" twice
    // within A and "yankee" twice within B. That is nine rows for ten files, as "solo" occurs once
    // and must not show up.
    static const QList<FixtureFile> files = {
        {"A/a1.txt", "alpha", "2021-03-04 05:06:07"},
        {"A/c.txt", QByteArray(1536, 'c'), "2022-11-30 23:59:58"},
        {"A/inner1.txt", "zulu", "2020-01-01 00:00:00"},
        {"A/inner2.txt", "zulu", "2020-01-02 03:04:05"},
        {"A/unique.txt", "solo", "2020-05-05 05:05:05"},
        {"B/b1.txt", "alpha", "2019-12-31 12:00:00"},
        {"B/b2.txt", "alpha", "2023-07-08 09:10:11"},
        {"B/c-copy.txt", QByteArray(1536, 'c'), "2022-06-15 18:30:00"},
        {"B/y1.txt", "yankee", "2018-02-03 04:05:06"},
        {"B/y2.txt", "yankee", "2018-02-03 04:05:07"},
    };
    return files;
}

// What the table shows of the tree after one search in a window just built.
const QStringList allFoldersRows = {
    "H #6cc A/a1.txt a1.txt 2021-03-04 05:06:07",
    "M #6cc B/b2.txt b2.txt 2023-07-08 09:10:11",
    "M #6cc B/b1.txt b1.txt 2019-12-31 12:00:00",
    "H #9c0 A/c.txt c.txt 2022-11-30 23:59:58",
    "M #9c0 B/c-copy.txt c-copy.txt 2022-06-15 18:30:00",
    "H #f90 A/inner1.txt inner1.txt 2020-01-01 00:00:00",
    "M #f90 A/inner2.txt inner2.txt 2020-01-02 03:04:05",
    "H #6cc B/y1.txt y1.txt 2018-02-03 04:05:06",
    "M #6cc B/y2.txt y2.txt 2018-02-03 04:05:07",
};
// The first five rows are the "alpha" and "c" groups, the two with copies in both folders; "zulu"
// and "yankee" stay within one folder and drop out. This must stay below allFoldersRows, since
// objects of one source file are initialised in the order they are defined.
const QStringList firstFolderRows = allFoldersRows.mid(0, 5);

// Gives false if the file can't be opened or its time can't be set. The time can be set only on an
// open file, and ReadWrite keeps the content, where WriteOnly alone would truncate it.
bool setModificationTime(const QString &path, const QString &localTime)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite)
        && file.setFileTime(QDateTime::fromString(localTime, QString::fromLatin1(timeFormat)),
                            QFileDevice::FileModificationTime);
}

// Picks the first action of each context menu that opens.
class MenuPicker : public QObject
{
public:
    // Polls from a timer because the test's own code is stuck in the event that opened the menu;
    // the timer still fires inside the menu's event loop. The picker must therefore exist before
    // the menu opens.
    MenuPicker()
    {
        timer.setInterval(20);
        connect(&timer, &QTimer::timeout, this, [this] {
            // Gives null when no popup is open or when the popup is no menu; that tick then does
            // nothing and the next one looks again.
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu || menu->actions().isEmpty())
                return;
            // Noted before the pick, because Return closes the menu. Separators have no text and
            // come out as empty strings.
            for (QAction *action : menu->actions())
                seen << action->text();
            // Return triggers the active action, so the first one is made active beforehand,
            // whatever the mouse position has highlighted.
            menu->setActiveAction(menu->actions().first());
            QTest::keyClick(menu, Qt::Key_Return);
        });
        timer.start();
    }

    QStringList seen;

private:
    QTimer timer;
};

} // namespace

// Every test function builds its own window, but all share one sandbox, one tree and one URL
// catcher. A function that moves files has to put them back, as the later ones count on the same
// rows.
class TestWindowFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void searchShowsGroups_data();
    void searchShowsGroups();
    void groupColoursRunOnUntilCleared();
    void runRefusals_data();
    void runRefusals();
    void searchWithoutAThread();
    void trashThroughTheWindow();
    void detailsDialog_data();
    void detailsDialog();
    void pathCellOpensFileAndFolder();

private:
    QString folder(const char *name) const { return root + QLatin1Char('/') + QLatin1String(name); }
    // Lists the two fixture folders and runs a search to its end.
    bool searchBothFolders(WindowDriver &driver) const
    {
        // A goes in before B: searchFolders() gives the folders back in that order, and the
        // expected rows have A's copies as heads of the groups that span both.
        driver.addFolder(folder("A"));
        driver.addFolder(folder("B"));
        // The result is handed to the caller to check, since QVERIFY returns without a value and
        // so can't stand in a function that returns bool.
        return driver.runToEnd();
    }
    // The bin has the two parts that trashThroughTheWindow reads: "files" with the content and
    // "info" with an entry for each file.
    QString trashFolder() const { return sandbox->dataHome() + QStringLiteral("/Trash"); }

    std::unique_ptr<TestSandbox> sandbox;
    QString root;
    // Stands in for the desktop while it is registered as the handler of file URLs. The
    // registration holds only a pointer to it, so it has to be taken back while this object still
    // lives.
    UrlCatcher catcher;
};

void TestWindowFlow::initTestCase()
{
    sandbox = std::make_unique<TestSandbox>();
    root = sandbox->makeFolder(QStringLiteral("tree"));
    // A failure in here makes Qt Test skip all the test functions, so none of them runs on half a
    // tree.
    for (const FixtureFile &file : fixtureFiles()) {
        const QString path = root + QLatin1Char('/') + QLatin1String(file.path);
        QVERIFY(writeFile(path, file.content));
        // Comes after the writing, which would set the time to now.
        QVERIFY(setModificationTime(path, QLatin1String(file.mtime)));
    }
    // The search leaves out files younger than two seconds; age these instead
    // of waiting.
    SearchClock::setOffsetMsecs(10000);
    // From here on, QDesktopServices::openUrl with a file URL calls the catcher's openUrl and
    // starts no program on the machine that runs the tests.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "openUrl");
}

void TestWindowFlow::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    SearchClock::setOffsetMsecs(0);
}

void TestWindowFlow::searchShowsGroups_data()
{
    // The mode is the object name of the radio button to click, so the strings must match the
    // names the window gives its buttons.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("all folders") << "compAllChk" << allFoldersRows;
    QTest::newRow("first against the others") << "compFirstChk" << firstFolderRows;
}

void TestWindowFlow::searchShowsGroups()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, rows);
    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    driver.addFolder(folder("A"));
    driver.addFolder(folder("B"));
    QCOMPARE(window.searchFolders(), QStringList({folder("A"), folder("B")}));
    QCOMPARE(driver.folders()->rowCount(), 2);
    window.findChild<QRadioButton *>(mode)->click();

    QList<int> progressShown;
    // valueChanged comes only when the value differs from the last one, so a step reported twice
    // is listed once. The bar already stands at 0, which is why the list is expected to begin with
    // 10.
    connect(driver.progress(), &QProgressBar::valueChanged, &window,
            [&](int value) { progressShown << value; });
    // click() runs the connected slots before it returns, and no event loop turns until waitForEnd
    // below. The checks in between thus see the window exactly as the start of the search left it.
    driver.button("runBtn")->click();

    // Started, and no notice of the search handled yet.
    QVERIFY(driver.runningWorker());
    QVERIFY(!driver.button("runBtn")->isEnabled());
    QVERIFY(driver.button("clearBtn")->isEnabled());
    // Stop is still off right after the click, although the worker is already there.
    QVERIFY(!driver.button("stopBtn")->isEnabled());
    QCOMPARE(driver.progress()->value(), 0);

    QVERIFY(driver.waitForEnd());
    QCOMPARE(driver.describeRows(root), rows);
    QCOMPARE(driver.progress()->value(), 100);
    QVERIFY(!driver.button("stopBtn")->isEnabled());
    QVERIFY(driver.button("runBtn")->isEnabled());
    QVERIFY(driver.button("clearBtn")->isEnabled());
    // A search that goes well opens no message box or other modal window.
    QCOMPARE(answerer.seenCount(), 0);

    // Steps of 10 from the first notice on, at most 90 before the end.
    QVERIFY2(progressShown.size() >= 3, qPrintable(QString::number(progressShown.size())));
    // The last value is checked apart because it may jump. With 10, 20, 100 the loop below looks
    // at 10 and 20 only, and the value before the last, 20, is within the limit of 90. The size
    // check above also keeps the index size - 2 in range.
    QCOMPARE(progressShown.last(), 100);
    for (int i = 0; i + 1 < progressShown.size(); ++i)
        QCOMPARE(progressShown.at(i), 10 * (i + 1));
    QVERIFY(progressShown.at(progressShown.size() - 2) <= 90);

    // A second search starts from an empty table and shows the same files.
    driver.button("runBtn")->click();
    // The old rows are gone and the bar is back at 0 by the time click() returns, before the new
    // search has delivered anything.
    QCOMPARE(driver.results()->rowCount(), 0);
    QCOMPARE(driver.progress()->value(), 0);
    QVERIFY(driver.waitForEnd());
    // Only the number of rows is compared: the group colours run on from the first search, so the
    // row texts differ even though the files are the same.
    QCOMPARE(driver.results()->rowCount(), rows.size());
}

// Three colours are used in turn and the position is kept from one search to the next. Four groups
// take #6cc, #9c0, #f90 and #6cc again, so the second search starts at #9c0. Clearing the window
// sets the position back to the first colour.
void TestWindowFlow::groupColoursRunOnUntilCleared()
{
    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    // Takes one colour for each group, from its head row. From "H #6cc A/a1.txt ..." the section 1
    // to 1 between blanks is "#6cc"; member rows start with "M " and are passed over.
    auto headColours = [&] {
        QStringList colours;
        for (const QString &row : driver.describeRows(root)) {
            if (row.startsWith(QLatin1String("H ")))
                colours << row.section(QLatin1Char(' '), 1, 1);
        }
        return colours;
    };
    driver.addFolder(folder("A"));
    driver.addFolder(folder("B"));

    QVERIFY(driver.runToEnd());
    QCOMPARE(headColours(), QStringList({"#6cc", "#9c0", "#f90", "#6cc"}));
    QVERIFY(driver.runToEnd());
    QCOMPARE(headColours(), QStringList({"#9c0", "#f90", "#6cc", "#9c0"}));

    driver.button("clearBtn")->click();
    QCOMPARE(driver.results()->rowCount(), 0);
    QCOMPARE(driver.folders()->rowCount(), 0);
    QVERIFY(window.searchFolders().isEmpty());
    // Clearing leaves the bar at 100; the start of a search is what sets it to 0.
    QCOMPARE(driver.progress()->value(), 100);
    // The folder list was cleared as well, so both folders are added again before the search.
    QVERIFY(searchBothFolders(driver));
    QCOMPARE(driver.describeRows(root), allFoldersRows);
}

void TestWindowFlow::runRefusals_data()
{
    // The named folders are removed after a full search, so that there are results on show when
    // the next run is refused.
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("notice");
    // Both folders go, so even the mode that needs just one has nothing to search.
    QTest::newRow("no folder left") << QStringList({"A", "B"}) << "compAllChk"
                                    << "请先选择文件夹";
    // A alone stays listed. That would do for a search of all folders, but a comparison of the
    // first with the others needs a second one.
    QTest::newRow("one folder to compare") << QStringList({"B"}) << "compFirstChk"
                                           << "文件夹对比需至少添加两个文件夹";
}

void TestWindowFlow::runRefusals()
{
    QFETCH(QStringList, removed);
    QFETCH(QString, mode);
    QFETCH(QString, notice);
    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    QVERIFY(searchBothFolders(driver));
    for (const QString &name : removed)
        QVERIFY(driver.removeFolder(folder(qPrintable(name))));
    window.findChild<QRadioButton *>(mode)->click();

    // The notice is answered while the click is still running, so its text can be checked in the
    // next line without waiting.
    driver.button("runBtn")->click();

    QCOMPARE(answerer.seenTexts(), QStringList{notice});
    QCOMPARE(answerer.seenTitles(), QStringList{QStringLiteral("温馨提示")});
    // The refusal comes before a worker is made, and before the table and the bar are reset as
    // they are when a search starts.
    QVERIFY(!driver.runningWorker());
    // The previous results stay as they were.
    QCOMPARE(driver.describeRows(root), allFoldersRows);
    QCOMPARE(driver.progress()->value(), 100);
    QVERIFY(driver.button("runBtn")->isEnabled());
    QVERIFY(!driver.button("stopBtn")->isEnabled());
}

#ifdef Q_OS_LINUX
// Makes every thread started while it lives fail for want of memory: its
// default stack is more than any machine can map.
class ThreadStarvation
{
public:
    // Changes the default for the whole process, not just for this thread, so an instance should
    // live no longer than the one call that has to fail.
    ThreadStarvation()
    {
        pthread_getattr_default_np(&saved);
        pthread_attr_t huge;
        pthread_attr_init(&huge);
        // 1 << 46 bytes are 64 TiB. The stack is mapped when a thread is created, so it is the
        // creation that fails, not something later in the running thread.
        pthread_attr_setstacksize(&huge, size_t(1) << 46);
        pthread_setattr_default_np(&huge);
        // The default keeps its own copy of the values, so the local attributes can go.
        pthread_attr_destroy(&huge);
    }
    // Puts the saved default back before it destroys the saved attributes; the other way round it
    // would pass on destroyed ones.
    ~ThreadStarvation()
    {
        pthread_setattr_default_np(&saved);
        pthread_attr_destroy(&saved);
    }

private:
    pthread_attr_t saved;
};
#endif

// The window must come through a failed start in a usable state: one notice, no worker left, and
// the run button on again.
void TestWindowFlow::searchWithoutAThread()
{
#ifndef Q_OS_LINUX
    QSKIP("Starving thread creation needs glibc.");
#else
    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    driver.addFolder(folder("A"));
    driver.addFolder(folder("B"));
    {
        // Limited to the click, since the thread is started within it. The search further down
        // needs threads that do start, so this has to be destroyed first.
        ThreadStarvation starvation;
        driver.button("runBtn")->click();
    }

    // Told, and free to search again, rather than waiting for a search that
    // never began.
    QCOMPARE(answerer.seenTexts(),
             QStringList{QStringLiteral("无法启动查找，系统资源不足，请稍后再试")});
    QVERIFY(!driver.runningWorker());
    QVERIFY(driver.button("runBtn")->isEnabled());
    QVERIFY(!driver.button("stopBtn")->isEnabled());

    // The same window now searches to the end with the folders it had. The colours begin at #6cc,
    // so the failed start used none up.
    QVERIFY(driver.runToEnd());
    QCOMPARE(driver.describeRows(root), allFoldersRows);
#endif
}

// Trashes a head and a member of the same group, checks the window, the tree and the bin, and then
// restores both files.
void TestWindowFlow::trashThroughTheWindow()
{
    if (runsUnderWine())
        QSKIP(noBinUnderWine());
    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    QVERIFY(searchBothFolders(driver));
    QCOMPARE(driver.describeRows(root), allFoldersRows);
    const QString head = folder("A") + QStringLiteral("/a1.txt");
    const QString member = folder("B") + QStringLiteral("/b1.txt");
    // Ties the row numbers used below to their files before anything is moved.
    QCOMPARE(driver.pathAt(0), head);
    QCOMPARE(driver.pathAt(2), member);

    // A locked head cannot be trashed.
    driver.trashButton(0)->click();
    // Heads come out of a search locked. The click on their button has no effect, so the row stays
    // in view and the file in place.
    QVERIFY(!driver.results()->isRowHidden(0));
    QVERIFY(QFileInfo::exists(head));

    // One click takes the lock off and thereby turns the button on.
    driver.lockBox(0)->click();
    QVERIFY(driver.trashButton(0)->isEnabled());
    driver.trashButton(0)->click();

    // Locking a member disables its button, unlocking enables it again.
    driver.lockBox(2)->click();
    QVERIFY(!driver.trashButton(2)->isEnabled());
    driver.lockBox(2)->click();
    QVERIFY(driver.trashButton(2)->isEnabled());
    driver.trashButton(2)->click();
    // The files go beside the window's thread.
    QTRY_VERIFY_WITH_TIMEOUT(driver.results()->isRowHidden(0) && driver.results()->isRowHidden(2),
                             30000);

    QList<int> hidden;
    for (int row = 0; row < driver.results()->rowCount(); ++row) {
        if (driver.results()->isRowHidden(row))
            hidden << row;
    }
    // Row 1, the third copy, stays in view. Rows of trashed files are hidden and not removed, so
    // the numbers of the other rows don't shift and the row count stays at nine.
    QCOMPARE(hidden, QList<int>({0, 2}));
    QCOMPARE(driver.results()->rowCount(), allFoldersRows.size());
    QVERIFY(!QFileInfo::exists(head));
    QVERIFY(!QFileInfo::exists(member));

    // Both are in the sandbox's bin with their info entries, and nowhere else.
    const QList<TrashedFile> trashed = trashedFiles(trashFolder());
    QStringList origins;
    for (const TrashedFile &file : trashed) {
        origins << file.originalPath;
        // Looked up by the name it has in the bin, which need not be the name it had in its
        // folder.
        QFile inBin(trashFolder() + QStringLiteral("/files/") + file.nameInBin);
        QVERIFY(inBin.open(QIODevice::ReadOnly));
        QCOMPARE(inBin.readAll(), QByteArray("alpha"));
    }
    // The bin may list its files in any order. Sorted, the path in A comes before the one in B, as
    // in the expected list.
    origins.sort();
    QCOMPARE(origins, QStringList({head, member}));
    QCOMPARE(folderEntries(trashFolder() + QStringLiteral("/info")).size(), 2);
    QVERIFY(folderEntries(sandbox->workDir()).isEmpty());

    // A user can put them back; the tree is whole again for the other flows.
    for (const TrashedFile &file : trashed)
        QVERIFY(restoreTrashedFile(trashFolder(), file));
    QVERIFY(QFileInfo(head).isFile());
    QVERIFY(QFileInfo(member).isFile());
    QVERIFY(folderEntries(trashFolder() + QStringLiteral("/files")).isEmpty());
}

void TestWindowFlow::detailsDialog_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("removeFirst");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("editTime");
    QTest::addColumn<QString>("notice");
    // 1536 / 1024 is exactly 1.5.
    QTest::newRow("head of 1536 bytes") << 3 << false << "c.txt"
                                        << "1536 B = 1.5 KB"
                                        << "2022-11-30 23:59:58"
                                        << "";
    // 5 / 1024 is 0.0048828125, shown with six significant digits.
    QTest::newRow("member of 5 bytes") << 1 << false << "b2.txt"
                                       << "5 B = 0.00488281 KB"
                                       << "2023-07-08 09:10:11"
                                       << "";
    // As a double click on its path says; no dialog of an empty file.
    QTest::newRow("file gone since the search") << 1 << true << ""
                                                << ""
                                                << ""
                                                << "文件不存在";
}

void TestWindowFlow::detailsDialog()
{
    QFETCH(int, row);
    QFETCH(bool, removeFirst);
    QFETCH(QString, name);
    QFETCH(QString, size);
    QFETCH(QString, editTime);
    QFETCH(QString, notice);
    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    QVERIFY(searchBothFolders(driver));
    const QString path = driver.pathAt(row);
    const QString aside = path + QStringLiteral(".aside");
    // Renamed after the search, so the row still names a path that no longer leads to a file.
    if (removeFirst)
        QVERIFY(QFile::rename(path, aside));
    // Read from the file itself, as the creation time can't be set like the modification time.
    // Where the file system has none, the invalid time formats as an empty string. In the case of
    // the missing file this value isn't used.
    const QString expectedCreated =
        QFileInfo(path).birthTime().toLocalTime().toString(QString::fromLatin1(timeFormat));

    QMap<QString, QString> shown;
    bool modal = false;
    QSize dialogSize;
    QStringList notices;
    // The dialog blocks the click until it is closed, so its content has to be read in here. The
    // values are only collected, because a failed check inside the lambda would leave just the
    // lambda and not the test.
    answerer.setHandler([&](QWidget *widget) {
        // Asked first because a QMessageBox is a QDialog too and would otherwise be read as the
        // details dialog.
        if (auto *box = qobject_cast<QMessageBox *>(widget)) {
            notices << box->text();
            ModalAnswerer::pressButton(box, QStringLiteral("确定"));
            return;
        }
        auto *dialog = qobject_cast<QDialog *>(widget);
        if (!dialog) {
            // Anything else is closed as well, or the click below would never return.
            ModalAnswerer::dismiss(widget);
            return;
        }
        modal = dialog->isModal();
        dialogSize = dialog->size();
        shown[QStringLiteral("title")] = dialog->windowTitle();
        for (const char *label :
             {"fileNameLab", "fileSizeLab", "createTimeLab", "editTimeLab", "filePathLab"})
            shown[QLatin1String(label)] = dialog->findChild<QLabel *>(QLatin1String(label))->text();
        // Comes last: it closes the dialog, so everything must have been read by then.
        ModalAnswerer::pressButton(dialog, QStringLiteral("关闭"));
    });
    driver.detailsButton(row)->click();
    // Put back before the first check that could end the function, so a failure here leaves the
    // tree whole for the later tests.
    if (removeFirst)
        QVERIFY(QFile::rename(aside, path));

    if (!notice.isEmpty()) {
        QCOMPARE(notices, QStringList{notice});
        QVERIFY(shown.isEmpty());
        QVERIFY(!QApplication::activeModalWidget());
        return;
    }
    QVERIFY(notices.isEmpty());
    QVERIFY(modal);
    QCOMPARE(dialogSize, QSize(400, 300));
    QCOMPARE(shown.value("title"), QStringLiteral("查看文件信息"));
    QCOMPARE(shown.value("fileNameLab"), name);
    QCOMPARE(shown.value("fileSizeLab"), size);
    // The label shows the path as the platform writes it, with backslashes on Windows.
    QCOMPARE(shown.value("filePathLab"), QDir::toNativeSeparators(path));
    if (!editTime.isEmpty()) {
        QCOMPARE(shown.value("editTimeLab"), editTime);
        QCOMPARE(shown.value("createTimeLab"), expectedCreated);
    }
    QVERIFY(!QApplication::activeModalWidget());
}

void TestWindowFlow::pathCellOpensFileAndFolder()
{
    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    // The window has to be on screen, because the positions of the cells and the mouse events sent
    // to them depend on a finished layout.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(searchBothFolders(driver));
    ResultsView *table = driver.results();
    const int pathColumn = driver.column(QStringLiteral("路径（双击或右键打开）"));
    // Row 1 is B/b2.txt. The point is in the viewport's coordinates, which is why the events below
    // go to the viewport and not to the table.
    const QPoint pathCell = table->visualRect(table->model()->index(1, pathColumn)).center();
    // The catcher is shared by all the tests, so addresses left from an earlier one would spoil
    // the counts.
    catcher.urls.clear();

    // A view takes a double click only on the cell its press went to.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, pathCell);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, pathCell);
    // One entry in all: the single click before the double click opened nothing.
    QCOMPARE(catcher.urls, QList<QUrl>({QUrl::fromLocalFile(driver.pathAt(1))}));

    const QPoint nameCell =
        table->visualRect(table->model()->index(1, driver.column(QStringLiteral("文件名"))))
            .center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, nameCell);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, nameCell);
    // Still the one from the path cell, so a double click on the name opens nothing.
    QCOMPARE(catcher.urls.size(), 1);

    // "打开文件夹" shows the file selected in its folder.
    FileShowCatcher fileManager;
    // Has to be running before the event is sent, since the menu holds up the code below until
    // something is picked.
    MenuPicker picker;
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, pathCell,
                                table->viewport()->mapToGlobal(pathCell));
    // Returns once the menu has closed, so the picker's list is complete in the next check.
    QApplication::sendEvent(table->viewport(), &menuEvent);
    // After a separator: the moves of every unlocked copy and its taking
    // back; after another, the locks; then the folder left out of searches,
    // the orders of the groups, and last the export.
    QCOMPARE(
        picker.seen,
        QStringList({QStringLiteral("打开文件夹"), QString(),
                     QStringLiteral("将所有未锁定的文件移入回收站"),
                     QStringLiteral("撤销上次移入回收站"), QString(), QStringLiteral("按规则锁定"),
                     QStringLiteral("锁定此文件夹中的所有文件"),
                     QStringLiteral("取消锁定此文件夹中的所有文件"), QString(),
                     QStringLiteral("排除此文件夹"), QString(), QStringLiteral("按可释放空间排序"),
                     QStringLiteral("按查找顺序排列"), QString(), QStringLiteral("导出结果…")}));
    QCOMPARE(fileManager.files, QStringList({driver.pathAt(1)}));
    QCOMPARE(QFileInfo(driver.pathAt(1)).path(), folder("B"));
    // The count hasn't moved: showing the file in its folder doesn't go through the handler for
    // file URLs.
    QCOMPARE(catcher.urls.size(), 1);
    QCOMPARE(answerer.seenCount(), 0);
}

// Makes the main function with a QApplication, which the widgets need. The moc file is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestWindowFlow)
#include "tst_windowflow.moc"
