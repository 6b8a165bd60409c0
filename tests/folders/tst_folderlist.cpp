/*
 * Drives a real MainWindow through its folder table and checks that the list the window searches
 * and the rows it shows stay in step. Folders come in through the chooser, which an answerer
 * replies to while the click is still running, or through drag events sent to the table. They go
 * out through the button in their row or through the clear button. A removed row is only hidden,
 * so row indices and positions in searchFolders() drift apart, and several tests turn on that. The
 * sandbox folders are shared by the whole run, while each test gets its own window and answerer.
 */
#include "mainwindow.h"
#include "modalanswerer.h"
#include "testsandbox.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <memory>

namespace {

// Compared letter for letter with the notice the window shows, so a change of wording there has to
// be made here too.
const QString nestedMessage = QStringLiteral("新增目录不能与已有目录存在相互包含关系");

// What the folder chooser looked like when it opened.
struct ChooserSeen
{
    // Counted rather than flagged, so that the test can tell one chooser from two. A 1 also shows
    // that the fields below were really filled in.
    int opened = 0;
    QString caption;
    QString directory;
    bool dirsOnly = false;
    // AnyFile differs from the Directory mode the test expects, so a value that was never filled
    // in cannot pass.
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    QWidget *parent = nullptr;
};

} // namespace

// Qt Test runs init() and cleanup() around each row of a _data table as well as around plain
// tests, so rows do not see each other's folders.
class TestFolderList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void chooserOpensInWorkingFolder();
    void cancelAddsNothing();
    void addedFoldersGetRows();
    void typedFolderInEitherForm_data();
    void typedFolderInEitherForm();
    void refusedFolderChangesNothing_data();
    void refusedFolderChangesNothing();
    void removalHidesRow();
    void rowNumbersCountShownRows();
    void clearStartsRowsAgain();
    void droppedFoldersAreAdded_data();
    void droppedFoldersAreAdded();
    void dragOfNoLocalItemIsRefused();

private:
    // Clicks "添加文件夹" and chooses `folder` in the real folder chooser;
    // any notice box is answered with its button.
    void addFolder(const QString &folder);
    // Looked up afresh on each call, because every test has a new window. It can be used only
    // between init() and cleanup().
    QTableWidget *table() const { return window->findChild<QTableWidget *>("dirPathsTab"); }
    QPushButton *removeButton(int row) const;
    QStringList noticeTexts() const;
    // Drags the local paths onto the folder table and drops them there, as
    // a file manager does; true when the table took the drag.
    bool dropOnTable(const QList<QUrl> &urls);

    // Outlives the windows, as it is made once in initTestCase() and holds the folders they list.
    std::unique_ptr<TestSandbox> sandbox;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<ModalAnswerer> answerer;
    // Full paths written with "/", the form searchFolders() returns, so the tests compare them
    // without conversion.
    QString a, b, c, d;
};

void TestFolderList::initTestCase()
{
    // Has to exist before the first window: chooserOpensInWorkingFolder expects the current
    // directory to be this sandbox's work folder.
    sandbox = std::make_unique<TestSandbox>();
    a = sandbox->makeFolder("a");
    b = sandbox->makeFolder("b");
    c = sandbox->makeFolder("c");
    d = sandbox->makeFolder("d");
    // Its path is not kept; refusedFolderChangesNothing and droppedFoldersAreAdded build it from
    // the sandbox root.
    sandbox->makeFolder("a/inner");
}

void TestFolderList::init()
{
    window = std::make_unique<MainWindow>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // A new answerer starts with nothing seen, so seenCount() and noticeTexts() cover the current
    // test alone.
    answerer = std::make_unique<ModalAnswerer>();
}

void TestFolderList::cleanup()
{
    // Taken down in the reverse order of init(), so the answerer is gone before the window whose
    // dialogs it replies to.
    answerer.reset();
    window.reset();
}

void TestFolderList::addFolder(const QString &folder)
{
    // Called for the chooser and for any notice after it. chooseFolder() returns false for a modal
    // it cannot choose in, and that one is dismissed. The folder is captured by value because the
    // handler stays installed after this method returns.
    answerer->setHandler([folder](QWidget *modal) {
        if (!ModalAnswerer::chooseFolder(modal, folder))
            ModalAnswerer::dismiss(modal);
    });
    // The click returns only after the modals it opened have closed, so the handler must be set
    // before it and results can be read straight after it.
    window->findChild<QPushButton *>("addDirBtn")->click();
}

QPushButton *TestFolderList::removeButton(int row) const
{
    QWidget *cell = table()->cellWidget(row, 1);
    auto *button = cell ? cell->findChild<QPushButton *>() : nullptr;
    // QVERIFY cannot be used here, as it returns without a value. qFatal ends the whole test
    // program, so callers never receive null.
    if (!button)
        qFatal("no remove button in row %d", row);
    return button;
}

bool TestFolderList::dropOnTable(const QList<QUrl> &urls)
{
    // Item views receive drag events on their viewport, not on the table widget itself.
    QWidget *target = table()->viewport();
    const QPoint at = target->rect().center();
    QMimeData data;
    data.setUrls(urls);
    // Offers three actions so that the table has to settle on one. The event holds only a pointer
    // to data, which must therefore live until the drop below is done.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data,
                          Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // Drag events start out ignored, so being accepted means that the table took the drag. Without
    // that a real drag would deliver no drop, and none is sent here.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), enter.dropAction(), &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    // Only a copy counts: after a move, the program the drag came from may delete its originals.
    return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
}

QStringList TestFolderList::noticeTexts() const
{
    // The answerer records a text for the chooser too, and it is empty. Dropping the empty ones
    // leaves the message boxes, in the order they appeared.
    QStringList texts = answerer->seenTexts();
    texts.removeAll(QString());
    return texts;
}

void TestFolderList::chooserOpensInWorkingFolder()
{
    ChooserSeen seen;
    answerer->setHandler([&](QWidget *modal) {
        // Read while the dialog is open and copied out, since the dialog may no longer exist once
        // the click has returned.
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            ++seen.opened;
            seen.caption = dialog->windowTitle();
            seen.directory = dialog->directory().absolutePath();
            seen.dirsOnly = dialog->testOption(QFileDialog::ShowDirsOnly);
            seen.fileMode = dialog->fileMode();
            seen.parent = dialog->parentWidget();
        }
        // Outside the if, so that an unexpected modal is closed as well and the click can return.
        ModalAnswerer::dismiss(modal);
    });
    window->findChild<QPushButton *>("addDirBtn")->click();

    QCOMPARE(seen.opened, 1);
    QCOMPARE(seen.caption, QStringLiteral("选择文件夹"));
    QCOMPARE(seen.directory, QDir::currentPath());
    // Together with the line above, this ties the chooser to the current directory and the current
    // directory to the sandbox.
    QCOMPARE(seen.directory, QDir(sandbox->workDir()).absolutePath());
    QVERIFY(seen.dirsOnly);
    QCOMPARE(seen.fileMode, QFileDialog::Directory);
    QCOMPARE(seen.parent, window.get());
}

void TestFolderList::cancelAddsNothing()
{
    // No handler is set, so the answerer's default reply closes the chooser without a choice. The
    // count of 1 shows that it did open.
    window->findChild<QPushButton *>("addDirBtn")->click();
    QCOMPARE(answerer->seenCount(), 1);
    QVERIFY(noticeTexts().isEmpty());
    QCOMPARE(table()->rowCount(), 0);
    QVERIFY(window->searchFolders().isEmpty());
}

void TestFolderList::addedFoldersGetRows()
{
    addFolder(a);
    addFolder(b);

    QVERIFY(noticeTexts().isEmpty());
    QCOMPARE(window->searchFolders(), (QStringList{a, b}));
    QCOMPARE(table()->rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        // item() gives null for a cell without an item, which the next line would dereference.
        QVERIFY(table()->item(row, 0));
        QCOMPARE(table()->item(row, 0)->text(),
                 QDir::toNativeSeparators(window->searchFolders().at(row)));
        QPushButton *button = removeButton(row);
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("删除"));
        QVERIFY(qobject_cast<QLabel *>(table()->cellWidget(row, 1)));
    }
    // The row added last becomes the current one: index 1 after two folders.
    QCOMPARE(table()->currentRow(), 1);
}

void TestFolderList::typedFolderInEitherForm_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("with /") << a;
#ifdef Q_OS_WIN
    QTest::newRow("with \\") << QString(a).replace('/', '\\');
    // Turns back only the backslashes that stand before an "a": C:\tmp\a becomes C:\tmp/a, which
    // mixes both separators in one path.
    QTest::newRow("with both") << QString(a).replace('/', '\\').replace("\\a", "/a");
#endif
}

// Typed whole into the chooser's name field: kept with "/", shown in the
// system's form.
void TestFolderList::typedFolderInEitherForm()
{
    QFETCH(QString, typed);
    answerer->setHandler([typed](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        // The object name Qt's own file dialog gives its name field. If it is not found, the
        // chooser is dismissed and the test fails on the folder list instead of hanging.
        auto *nameEdit = dialog ? dialog->findChild<QLineEdit *>("fileNameEdit") : nullptr;
        if (!nameEdit) {
            ModalAnswerer::dismiss(modal);
            return;
        }
        nameEdit->setText(typed);
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog *>(dialog)->accept();
        // accept() can leave the dialog open when it does not take the typed name. Rejecting it
        // then lets the click return.
        if (dialog->isVisible())
            dialog->reject();
    });
    window->findChild<QPushButton *>("addDirBtn")->click();
    QVERIFY(noticeTexts().isEmpty());
    QCOMPARE(window->searchFolders(), QStringList({a}));
    QCOMPARE(table()->item(0, 0)->text(), QDir::toNativeSeparators(a));
}

void TestFolderList::refusedFolderChangesNothing_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("message");
    QTest::newRow("same folder twice") << "a" << nestedMessage;
    QTest::newRow("folder inside a listed one") << "a/inner" << nestedMessage;
    // An empty name stands for the sandbox root, which contains the listed "a".
    QTest::newRow("folder holding a listed one") << "" << nestedMessage;
}

void TestFolderList::refusedFolderChangesNothing()
{
    QFETCH(QString, folder);
    QFETCH(QString, message);
    // The chooser only ever opens sandbox folders: listing system folders
    // such as /proc makes it read their entries. The drive and sensitive
    // folder rules are covered by tst_folderrules.
    const QString chosen = folder.isEmpty() ? sandbox->root() : sandbox->root() + "/" + folder;
    addFolder(a);
    const QStringList before = window->searchFolders();
    const int rowsBefore = table()->rowCount();

    QString buttonText;
    answerer->setHandler([&](QWidget *modal) {
        // The chooser takes the first branch and the notice falls through. The button's text is
        // kept only if it is the sole button, so a box with two leaves buttonText empty and the
        // check below fails.
        if (ModalAnswerer::chooseFolder(modal, chosen))
            return;
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            const auto buttons = box->buttons();
            if (buttons.size() == 1)
                buttonText = buttons.first()->text();
        }
        ModalAnswerer::dismiss(modal);
    });
    window->findChild<QPushButton *>("addDirBtn")->click();

    QCOMPARE(noticeTexts(), QStringList{message});
    // The chooser was seen first and the notice second, so the last title belongs to the notice.
    QCOMPARE(answerer->seenTitles().last(), QStringLiteral("温馨提示"));
    QCOMPARE(buttonText, QStringLiteral("确定"));
    QCOMPARE(window->searchFolders(), before);
    QCOMPARE(table()->rowCount(), rowsBefore);
}

// The header numbers the rows still shown, 1, 2, 3 …, while removed rows
// stay hidden in their places.
void TestFolderList::rowNumbersCountShownRows()
{
    const auto shownNumbers = [this] {
        QStringList numbers;
        for (int row = 0; row < table()->rowCount(); ++row) {
            if (!table()->isRowHidden(row))
                numbers << table()->model()->headerData(row, Qt::Vertical).toString();
        }
        return numbers;
    };
    addFolder(a);
    addFolder(b);
    addFolder(c);
    QCOMPARE(shownNumbers(), (QStringList{"1", "2", "3"}));
    removeButton(0)->click();
    QCOMPARE(shownNumbers(), (QStringList{"1", "2"}));
    addFolder(d);
    QCOMPARE(shownNumbers(), (QStringList{"1", "2", "3"}));
    // Row 2 is "c", though it is numbered 2 and not 3, because row 0 is hidden. What remains is
    // "b" in row 1 and "d" in row 3, so row 3 is headed "2".
    removeButton(2)->click();
    QCOMPARE(shownNumbers(), (QStringList{"1", "2"}));
    QCOMPARE(table()->rowCount(), 4);
    QCOMPARE(table()->item(3, 0)->text(), QDir::toNativeSeparators(d));
    QCOMPARE(table()->model()->headerData(3, Qt::Vertical).toString(), QStringLiteral("2"));
    // click() does nothing on a disabled button, so it is enabled by hand instead of running a
    // search first.
    window->findChild<QPushButton *>("clearBtn")->setEnabled(true);
    window->findChild<QPushButton *>("clearBtn")->click();
    addFolder(c);
    QCOMPARE(shownNumbers(), (QStringList{"1"}));
}

void TestFolderList::removalHidesRow()
{
    addFolder(a);
    addFolder(b);
    addFolder(c);

    // Afterwards "c" is still in row 2 but at position 1 in searchFolders(), so one index cannot
    // be used for the other.
    removeButton(1)->click();

    QVERIFY(table()->isRowHidden(1));
    QVERIFY(!table()->isRowHidden(0));
    QVERIFY(!table()->isRowHidden(2));
    QCOMPARE(table()->rowCount(), 3);
    QCOMPARE(window->searchFolders(), (QStringList{a, c}));

    addFolder(d);
    QCOMPARE(table()->rowCount(), 4);
    QCOMPARE(table()->item(3, 0)->text(), QDir::toNativeSeparators(d));
    QCOMPARE(window->searchFolders(), (QStringList{a, c, d}));

    // The row indices carried by the buttons stay right after a removal.
    removeButton(3)->click();
    QVERIFY(table()->isRowHidden(3));
    QCOMPARE(window->searchFolders(), (QStringList{a, c}));

    // A removed folder can come back, in a new row at the end.
    addFolder(b);
    QVERIFY(noticeTexts().isEmpty());
    QCOMPARE(table()->rowCount(), 5);
    QCOMPARE(table()->item(4, 0)->text(), QDir::toNativeSeparators(b));
    // The path now stands in two rows, and only the shown one counts as a search folder.
    QVERIFY(table()->isRowHidden(1));
    QCOMPARE(window->searchFolders(), (QStringList{a, c, b}));
}

void TestFolderList::droppedFoldersAreAdded_data()
{
    QTest::addColumn<QStringList>("dropped"); // sandbox names; "/" ends a folder's address
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("notices");
    const QString filesLeft = QStringLiteral("已忽略拖入的 %1 个文件：只能添加文件夹");
    QTest::newRow("in the order dropped")
        << QStringList{"c", "a", "b/"} << QStringList{"c", "a", "b"} << QStringList();
    // "a/inner" and the second "a" are refused because "a" went in before them, which gives two
    // notices, while "b" between them is still added.
    QTest::newRow("each through the rules")
        << QStringList{"a", "a/inner", "b", "a"} << QStringList{"a", "b"}
        << QStringList{nestedMessage, nestedMessage};
    // "gone" does not exist and is counted with the files, so three items are reported in a single
    // notice.
    QTest::newRow("files left out") << QStringList{"file.txt", "a", "gone", "d/file.txt"}
                                    << QStringList{"a"} << QStringList{filesLeft.arg(3)};
    QTest::newRow("only files") << QStringList{"file.txt"} << QStringList()
                                << QStringList{filesLeft.arg(1)};
}

// As "添加文件夹" adds them, with the same rows and notices.
void TestFolderList::droppedFoldersAreAdded()
{
    QFETCH(QStringList, dropped);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, notices);
    QVERIFY(writeFile(sandbox->root() + "/file.txt", "f"));
    QVERIFY(writeFile(d + "/file.txt", "f"));
    QList<QUrl> urls;
    for (const QString &name : dropped)
        urls << QUrl::fromLocalFile(sandbox->root() + "/" + name);
    answerer->setHandler([](QWidget *modal) { ModalAnswerer::dismiss(modal); });
    QVERIFY(dropOnTable(urls));
    // The folders go in once the drop has ended.
    QVERIFY(window->searchFolders().isEmpty());
    QStringList expected;
    for (const QString &name : listed)
        expected << sandbox->root() + "/" + name;
    // Runs the event loop until the list matches, for 30 seconds at the most. The notices are
    // waited for separately, as they may come after the last folder.
    QTRY_COMPARE_WITH_TIMEOUT(window->searchFolders(), expected, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(noticeTexts(), notices, 30000);
    QCOMPARE(table()->rowCount(), expected.size());
    for (int row = 0; row < expected.size(); ++row) {
        QCOMPARE(table()->item(row, 0)->text(), QDir::toNativeSeparators(expected.at(row)));
        QCOMPARE(removeButton(row)->text(), QStringLiteral("删除"));
    }
    if (!expected.isEmpty()) {
        removeButton(0)->click();
        QCOMPARE(window->searchFolders(), expected.mid(1));
    }
}

void TestFolderList::dragOfNoLocalItemIsRefused()
{
    QVERIFY(!dropOnTable({QUrl("https://example.invalid/a")}));
    QVERIFY(!dropOnTable({}));
    // Additions from a drop wait for the event loop, so it gets a turn here; otherwise a late one
    // would go unnoticed.
    QTest::qWait(0);
    QVERIFY(window->searchFolders().isEmpty());
    QVERIFY(noticeTexts().isEmpty());
}

void TestFolderList::clearStartsRowsAgain()
{
    addFolder(a);
    addFolder(b);
    auto *clear = window->findChild<QPushButton *>("clearBtn");
    clear->setEnabled(true);
    clear->click();
    QCOMPARE(table()->rowCount(), 0);
    QVERIFY(window->searchFolders().isEmpty());

    // "b" was listed before the clearing, so its acceptance shows that the containment rule no
    // longer sees the old entries.
    addFolder(b);
    QCOMPARE(table()->rowCount(), 1);
    QCOMPARE(table()->item(0, 0)->text(), QDir::toNativeSeparators(b));
    QCOMPARE(window->searchFolders(), QStringList{b});

    // The button of the reused row 0 must act on the new entry, not on the one that had this index
    // before.
    removeButton(0)->click();
    QVERIFY(table()->isRowHidden(0));
    QVERIFY(window->searchFolders().isEmpty());
}

QTEST_MAIN(TestFolderList)
#include "tst_folderlist.moc"
