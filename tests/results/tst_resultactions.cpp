/*
 * Drives the actions behind a results row through real widgets: opening a file or folder, the
 * context menu on a path, and moving a copy to the trash. initTestCase builds one sandbox folder
 * with present and absent paths and registers a catcher for file URLs, which records what would
 * have been opened until cleanupTestCase takes it off again. Message boxes and menus block their
 * caller, so each test creates its answerer before it triggers the action and afterwards reads
 * what the answerer saw. The table tests share the three rows of fillTable, whose row numbers
 * stand for a present file, a vanished file, and a file whose folder is gone too.
 */
#include "fileentry.h"
#include "fileshowcatcher.h"
#include "filesystemfixtures.h"
#include "localopen.h"
#include "modalanswerer.h"
#include "pathform.h"
#include "resultactions.h"
#include "resultsmodel.h"
#include "resultstable.h"
#include "resultsview.h"
#include "testsandbox.h"
#include "trashnotices.h"
#include "urlcatcher.h"
#include "trashedfile.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {

// Unscoped on purpose of use: the values pass as plain int columns to QModelIndex calls without a
// cast.
enum Column {
    LockCol = ResultsModel::LockColumn,
    PathCol = ResultsModel::PathColumn,
    NameCol = ResultsModel::NameColumn,
    TimeCol = ResultsModel::TimeColumn,
};

// Answers the context menu: picks its first action or dismisses it.
class PopupAnswerer : public QObject
{
public:
    // Polling starts at construction, so the object has to exist before the call that opens the
    // menu. That call does not return until the menu closes, and the timer still fires because the
    // menu's own event loop runs it.
    explicit PopupAnswerer(bool pick)
        : pick(pick)
    {
        timer.setInterval(20);
        connect(&timer, &QTimer::timeout, this, &PopupAnswerer::poll);
        timer.start();
    }

    // Counts polls that found a popup menu. Each such poll also closes the menu by a key, so one
    // menu counts as one.
    int menusSeen = 0;
    QStringList actionTexts;
    // Kept as a plain pointer for comparison after the menu has closed; it must not be
    // dereferenced then.
    QObject *menuParent = nullptr;
    QPoint menuPos;

private:
    void poll()
    {
        // The cast skips popups that are not menus, and a poll with no popup open leaves the
        // recorded values untouched.
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        ++menusSeen;
        // The texts describe the latest menu, not the sum of all menus seen.
        actionTexts.clear();
        for (QAction *action : menu->actions())
            actionTexts << action->text();
        menuParent = menu->parent();
        // A popup is a window of its own, so this is a position on the screen, not in the table.
        menuPos = menu->pos();
        // An empty menu has nothing to pick and is dismissed even when picking was asked for;
        // otherwise it would stay open and block the caller.
        if (pick && !menu->actions().isEmpty()) {
            // Return triggers the active action, and a menu just opened need not have one, so the
            // first is made active beforehand.
            menu->setActiveAction(menu->actions().first());
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            QTest::keyClick(menu, Qt::Key_Escape);
        }
    }

    bool pick;
    QTimer timer;
};

// Fills in just the path and the group-head flag; the other fields keep their defaults, so such an
// entry does not describe a file on disk. The trash tests use entryOfFile instead.
DupEntry makeEntry(const QString &path, bool isFirst)
{
    DupEntry entry;
    entry.path = path;
    entry.isFirst = isFirst;
    return entry;
}

} // namespace

class TestResultActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void openFile_data();
    void openFile();
    void openFolder_data();
    void openFolder();
    void folderToOpen_data();
    void folderToOpen();
    void menuRunner_data();
    void menuRunner();
    void doubleClickOpensOnlyPaths();
    void contextMenuOnPaths_data();
    void contextMenuOnPaths();
    void contextMenuElsewhereShowsNothing();
    void trashOfAChangedFileKeepsItsRow_data();
    void trashOfAChangedFileKeepsItsRow();
    void trashHidesOnlyWhatWent_data();
    void trashHidesOnlyWhatWent();

private:
    void fillTable(ResultsView *table);

    // Created in initTestCase and shared by all tests, which is why tests that write files make a
    // folder with a name of their own.
    std::unique_ptr<TestSandbox> sandbox;
    // One catcher serves the whole run. Its list is emptied in init, but a refusal set with refuse
    // lasts until accept is called.
    UrlCatcher catcher;
    QString existingFile;
    QString existingFolder;
    QString missingFile;
    QString fileInMissingFolder;
};

void TestResultActions::initTestCase()
{
    sandbox = std::make_unique<TestSandbox>();
    existingFolder = sandbox->makeFolder("shown");
    existingFile = existingFolder + "/a.txt";
    missingFile = existingFolder + "/gone.txt";
    // Neither the file nor its folder is created, so this path stays missing at both levels.
    fileInMissingFolder = existingFolder + "/gone-folder/gone.txt";
    QVERIFY(writeFile(existingFile, "a"));
    // From here on a file URL given to QDesktopServices goes to the catcher's openUrl slot instead
    // of starting a program on the desktop.
    QDesktopServices::setUrlHandler("file", &catcher, "openUrl");
}

void TestResultActions::init()
{
    // Runs before every data row too, so a test can compare the whole list with what its own row
    // opened.
    catcher.urls.clear();
}

void TestResultActions::cleanupTestCase()
{
    // The handler points at a member of this object and must not outlive it.
    QDesktopServices::unsetUrlHandler("file");
}

void TestResultActions::openFile_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<bool>("opens");
    QTest::newRow("existing file") << "file" << true;
    QTest::newRow("missing file") << "missing" << false;
    QTest::newRow("a folder") << "folder" << false;
    // No program for its type, or a path the shell will not take.
    QTest::newRow("the desktop cannot") << "refused" << false;
}

void TestResultActions::openFile()
{
    QFETCH(QString, which);
    QFETCH(bool, opens);
    // The refused row uses the existing file, so that the failure comes from the handler and not
    // from the check that the file exists.
    const QString path = which == "file" || which == "refused" ? existingFile
        : which == "folder"                                    ? existingFolder
                                                               : missingFile;
    ModalAnswerer answerer;
    if (which == "refused")
        catcher.refuse("file");
    openLocalFile(path);
    // Put back before the first check: a failing QCOMPARE leaves the function at once and would
    // otherwise leave the catcher refusing for later rows.
    catcher.accept("file");
    if (which == "refused") {
        QVERIFY(catcher.urls.isEmpty());
        // A refusal by the desktop names the path in its shown form, unlike the plain notice for a
        // missing file below.
        QCOMPARE(answerer.seenTexts(), QStringList({"无法打开文件：" + shownPath(path)}));
        QCOMPARE(answerer.seenTitles(), QStringList({"温馨提示"}));
    } else if (opens) {
        QCOMPARE(catcher.urls, QList<QUrl>({QUrl::fromLocalFile(path)}));
        QCOMPARE(answerer.seenCount(), 0);
    } else {
        QVERIFY(catcher.urls.isEmpty());
        QCOMPARE(answerer.seenTexts(), QStringList({"文件不存在"}));
        QCOMPARE(answerer.seenTitles(), QStringList({"温馨提示"}));
    }
}

void TestResultActions::openFolder_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<bool>("opens");
    QTest::newRow("existing folder") << "folder" << true;
    QTest::newRow("missing folder") << "missing" << false;
    QTest::newRow("a file") << "file" << false;
    QTest::newRow("the desktop cannot") << "refused" << false;
}

void TestResultActions::openFolder()
{
    QFETCH(QString, which);
    QFETCH(bool, opens);
    // As in openFile, the refused row takes a path that exists. The row with a file checks that a
    // path of the wrong kind is reported as a missing folder, not opened.
    const QString path = which == "file"          ? existingFile
        : which == "folder" || which == "refused" ? existingFolder
                                                  : existingFolder + "/no-such-folder";
    ModalAnswerer answerer;
    if (which == "refused")
        catcher.refuse("file");
    openLocalFolder(path);
    catcher.accept("file");
    if (which == "refused") {
        QVERIFY(catcher.urls.isEmpty());
        QCOMPARE(answerer.seenTexts(), QStringList({"无法打开文件夹：" + shownPath(path)}));
        QCOMPARE(answerer.seenTitles(), QStringList({"温馨提示"}));
    } else if (opens) {
        QCOMPARE(catcher.urls, QList<QUrl>({QUrl::fromLocalFile(path)}));
        QCOMPARE(answerer.seenCount(), 0);
    } else {
        QVERIFY(catcher.urls.isEmpty());
        QCOMPARE(answerer.seenTexts(), QStringList({"文件夹不存在"}));
        QCOMPARE(answerer.seenTitles(), QStringList({"温馨提示"}));
    }
}

void TestResultActions::folderToOpen_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("expected");
    QTest::newRow("file opens its folder") << "file"
                                           << "folder";
    QTest::newRow("missing file opens the folder that held it") << "missing"
                                                                << "folder";
    // The expected folder does not exist either: the answer is the parent of the path, with no
    // climb to the nearest folder that is still there.
    QTest::newRow("file in a folder that is gone: that folder") << "lost"
                                                                << "lostFolder";
    QTest::newRow("folder stays") << "folder"
                                  << "folder";
}

void TestResultActions::folderToOpen()
{
    QFETCH(QString, which);
    QFETCH(QString, expected);
    // Turns a row's short name into a path, for the input and for the expected result alike. The
    // rows need these names because they are easier to read than sandbox paths; an unlisted name
    // such as "missing" gives missingFile.
    const auto pathOf = [this](const QString &name) {
        return name == "file"      ? existingFile
            : name == "folder"     ? existingFolder
            : name == "lost"       ? fileInMissingFolder
            : name == "lostFolder" ? QFileInfo(fileInMissingFolder).path()
                                   : missingFile;
    };
    QCOMPARE(folderToOpenFor(pathOf(which)), pathOf(expected));
}

void TestResultActions::menuRunner_data()
{
    QTest::addColumn<bool>("pick");
    QTest::newRow("picked") << true;
    QTest::newRow("dismissed") << false;
}

void TestResultActions::menuRunner()
{
    QFETCH(bool, pick);
    PopupAnswerer answerer(pick);
    const QPoint where(120, 80);
    // Blocks until the answerer has closed the menu. The result is true when the action was picked
    // and false after Escape.
    QCOMPARE(runOpenFolderMenu(where), pick);
    QCOMPARE(answerer.menusSeen, 1);
    QCOMPARE(answerer.actionTexts, QStringList({"打开文件夹"}));
    QCOMPARE(answerer.menuParent, nullptr);
    // The menu must open at the very point passed in, read as a screen position.
    QCOMPARE(answerer.menuPos, where);
}

void TestResultActions::fillTable(ResultsView *table)
{
    // The order is what the tests' row numbers rely on: 0 is present, 1 is gone from an existing
    // folder, 2 is gone with its folder. Row 0 heads the group.
    table->resultsModel()->insertEntries(0,
                                         {makeEntry(existingFile, true),
                                          makeEntry(missingFile, false),
                                          makeEntry(fileInMissingFolder, false)});
    // The clicks and menu positions come from cell geometry, so the view needs a real size and
    // must be shown.
    table->resize(900, 300);
    table->show();
}

void TestResultActions::doubleClickOpensOnlyPaths()
{
    ResultsView table;
    // Connects the view's clicks and menu requests to the actions; without it the bare view would
    // open nothing.
    ResultsTable results(&table, nullptr);
    fillTable(&table);
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    ModalAnswerer answerer;
    // A view takes a double click only on the cell its press went to.
    const auto doubleClick = [&table](int row, int column) {
        // visualRect is in viewport coordinates, hence the events go to the viewport and not to
        // the table itself.
        const QPoint at = table.visualRect(table.model()->index(row, column)).center();
        QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, at);
    };

    doubleClick(0, PathCol);
    QCOMPARE(catcher.urls, QList<QUrl>({QUrl::fromLocalFile(existingFile)}));

    // The file name and time show the file too, but only the path opens it.
    doubleClick(0, NameCol);
    doubleClick(0, TimeCol);
    // Still the single URL from the path cell: neither of the two double clicks added one.
    QCOMPARE(catcher.urls.size(), 1);
    QCOMPARE(answerer.seenCount(), 0);

    // Row 1 is the vanished file, so the same gesture ends in a notice.
    doubleClick(1, PathCol);
    QCOMPARE(answerer.seenTexts(), QStringList({"文件不存在"}));
}

void TestResultActions::contextMenuOnPaths_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("pick");
    QTest::addColumn<bool>("managerShows"); // whether the file manager can show a file
    QTest::addColumn<QString>("shown");     // the file shown selected
    QTest::addColumn<QString>("opened");    // the folder opened without a selection
    QTest::addColumn<QString>("notice");
    QTest::newRow("file: selected in its folder") << 0 << true << true << existingFile << ""
                                                  << "";
    // The file appears in both columns: the manager is asked for it first, and the folder is
    // opened once that request is turned down.
    QTest::newRow("file, no file manager to ask: its folder")
        << 0 << true << false << existingFile << existingFolder << "";
    QTest::newRow("vanished file: the folder that held it")
        << 1 << true << true << "" << existingFolder << "";
    QTest::newRow("vanished file and folder") << 2 << true << true << ""
                                              << ""
                                              << "文件夹不存在";
    QTest::newRow("dismissed") << 0 << false << true << ""
                               << ""
                               << "";
}

void TestResultActions::contextMenuOnPaths()
{
    QFETCH(int, row);
    QFETCH(bool, pick);
    QFETCH(bool, managerShows);
    QFETCH(QString, shown);
    QFETCH(QString, opened);
    QFETCH(QString, notice);
    ResultsView table;
    ResultsTable results(&table, nullptr);
    fillTable(&table);
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    ModalAnswerer notices;
    PopupAnswerer menus(pick);
    // Records the files it is asked to show, even when it is set to answer that it cannot show
    // them.
    FileShowCatcher fileManager(managerShows);

    const QPoint pos = table.visualRect(table.model()->index(row, PathCol)).center();
    // Stands in for the right click. It returns after the menu has closed and the chosen action
    // has run, so the results can be read straight away.
    emit table.customContextMenuRequested(pos);

    QCOMPARE(menus.menusSeen, 1);
    // The signal carries a viewport position while the menu needs a screen position; this checks
    // the conversion between them.
    QCOMPARE(menus.menuPos, table.viewport()->mapToGlobal(pos));
    // For a vanished file the manager must not be asked at all, so the expected list is empty
    // there and not a list with an empty string.
    QCOMPARE(fileManager.files, shown.isEmpty() ? QStringList() : QStringList({shown}));
    QCOMPARE(catcher.urls,
             opened.isEmpty() ? QList<QUrl>() : QList<QUrl>({QUrl::fromLocalFile(opened)}));
    QCOMPARE(notices.seenTexts(), notice.isEmpty() ? QStringList() : QStringList({notice}));
}

void TestResultActions::contextMenuElsewhereShowsNothing()
{
    ResultsView table;
    ResultsTable results(&table, nullptr);
    fillTable(&table);
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    // Set to pick, so a menu that did appear would also run its action and show up in the URL
    // check.
    PopupAnswerer menus(true);
    // The casts give the braced list one element type, which it needs for deduction beside the
    // plain numbers.
    for (const int column : {int(LockCol), int(NameCol), 3, 4, 5}) {
        const QRect cell(table.columnViewportPosition(column), table.rowViewportPosition(0),
                         table.columnWidth(column), table.rowHeight(0));
        emit table.customContextMenuRequested(cell.center());
    }
    emit table.customContextMenuRequested(QPoint(5, table.viewport()->height() - 5));
    // A menu runs its own loop inside the call; what is left is anything posted.
    QCoreApplication::sendPostedEvents();
    // Lets the answerer's timer fire once more if it is due, so a menu opened late would still be
    // counted.
    QCoreApplication::processEvents();
    QCOMPARE(menus.menusSeen, 0);
    QVERIFY(catcher.urls.isEmpty());
}

void TestResultActions::trashOfAChangedFileKeepsItsRow_data()
{
    addChangesAfterSearch();
}

// A copy is one only as the search compared it: changed since, it stays,
// and so does its row.
void TestResultActions::trashOfAChangedFileKeepsItsRow()
{
    QFETCH(QString, change);
    const QString folder = sandbox->makeFolder(QStringLiteral("changed-") + change);
    const QString path = folder + "/copy.txt";
    QVERIFY(writeFile(path, "copy"));
    // Taken before the change below: the entry has to hold the state the search saw, or there
    // would be nothing to differ from.
    const DupEntry entry = entryOfFile(path, false);
    ResultsView table;
    table.resultsModel()->insertEntries(0, {entry});
    QByteArray content;
    QVERIFY(changeAfterSearch(path, change, &content));
    // Read after the change and right before the move, so any difference later comes from
    // trashResultRow alone.
    const QStringList binBefore = folderEntries(sandbox->trashFiles());
    ModalAnswerer notices;

    const RowTrashResult result = trashResultRow(*table.resultsModel(), 0);

    QCOMPARE(result.outcome, RowTrashOutcome::Changed);
    // The function was given just the model, and the row's state is read from the view.
    QVERIFY(!table.isRowHidden(0));
    QCOMPARE(folderEntries(sandbox->trashFiles()), binBefore);
    QFile file(path);
    // A path that cannot be opened, such as one that became a folder, counts as empty content
    // here.
    QCOMPARE(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(), content);
    QCOMPARE(QFileInfo(path).isDir(), change == "folder");
    QCOMPARE(notices.seenTexts(),
             QStringList({QStringLiteral("文件在查找之后已更改或已不存在，未移入回收站：")
                          + shownPath(path)}));
    QCOMPARE(notices.seenTitles(), QStringList({"温馨提示"}));
}

// The row goes only with its file: a move that fails keeps the row and says so.
void TestResultActions::trashHidesOnlyWhatWent_data()
{
    QTest::addColumn<bool>("binUsable");
    QTest::newRow("bin set up") << true;
    QTest::newRow("bin cannot be set up") << false;
}

void TestResultActions::trashHidesOnlyWhatWent()
{
    QFETCH(bool, binUsable);
#ifdef Q_OS_WIN
    // The shell's bin takes no setting from here; wine's fails every move.
    if (binUsable == runsUnderWine())
        QSKIP(binUsable ? noBinUnderWine()
                        : "the shell's recycle bin cannot be made unusable from a test");
#endif
    const QString folder = sandbox->makeFolder(QStringLiteral("trash-") + QTest::currentDataTag());
    const QString path = folder + "/copy.txt";
    QVERIFY(writeFile(path, "copy"));
    ResultsView table;
    table.resultsModel()->insertEntries(0, {entryOfFile(path, false)});
    // Saved so that the sandbox's own setting can be put back after the move.
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    if (!binUsable) {
        QVERIFY(writeFile(folder + "/not-a-folder", "x"));
        // The data folder is placed below a plain file, where no folder can be created, so setting
        // up the bin has to fail.
        qputenv("XDG_DATA_HOME", QFile::encodeName(folder + "/not-a-folder/data"));
    }
    ModalAnswerer notices;

    const RowTrashResult result = trashResultRow(*table.resultsModel(), 0);
    // Restored before any check, since a failing one returns at once and would leave later tests
    // with the broken path.
    qputenv("XDG_DATA_HOME", previous);

    QCOMPARE(table.isRowHidden(0), binUsable);
    // File and row go together: either both are gone or both are still there.
    QCOMPARE(QFileInfo::exists(path), !binUsable);
    QCOMPARE(result.outcome, binUsable ? RowTrashOutcome::Moved : RowTrashOutcome::Failed);
#ifdef Q_OS_UNIX
    bool inBin = false;
    // Searched by original path, because a file may get another name in the bin when its own is
    // taken.
    for (const TrashedFile &file : trashedFiles(sandbox->dataHome() + "/Trash"))
        inBin = inBin || file.originalPath == path;
    QCOMPARE(inBin, binUsable);
#endif
    // A failed move says why: under wine the shell has no bin to move into,
    // here no bin can be made under a file.
    const QString why = runsUnderWine() ? QStringLiteral("系统的外壳不能把文件移入回收站")
                                        : QStringLiteral("此位置没有可用的回收站");
    QCOMPARE(notices.seenTexts(),
             binUsable ? QStringList()
                       : QStringList({QStringLiteral("移入回收站失败：") + shownPath(path)
                                      + QStringLiteral("（%1）").arg(why)}));
    // With a successful move there is no notice and so no title to compare.
    if (!binUsable)
        QCOMPARE(notices.seenTitles(), QStringList({"温馨提示"}));
    QVERIFY(folderEntries(sandbox->workDir()).isEmpty());
}

// Supplies main with an application object, which the widgets in these tests need.
QTEST_MAIN(TestResultActions)
#include "tst_resultactions.moc"
