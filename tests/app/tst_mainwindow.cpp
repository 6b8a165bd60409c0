/*
 * Checks the main window from outside, finding its widgets by object name, so a renamed object
 * breaks these tests as well as a changed one. The _data functions supply the expected values row
 * by row to the test of the same name. Tests that run in this process build a window of their own;
 * only the sandbox is shared. A click that opens a modal dialog returns only when the dialog
 * closes, so a ModalAnswerer gets its handler before the click. The hanging read and the file-size
 * limit are tried in separate programs, which keeps them away from the test process.
 */
#include "mainwindow.h"
#include "modalanswerer.h"
#include "resultsmodel.h"
#include "resultsview.h"
#include "testsandbox.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMetaEnum>
#include <QElapsedTimer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QtTest>

#include <memory>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

// Gives the enumerator's own name, such as "Expanding", so a failed layout comparison can be read
// without looking up numbers.
QString policyName(QSizePolicy::Policy policy)
{
    return QString::fromLatin1(QMetaEnum::fromType<QSizePolicy::Policy>().valueToKey(policy));
}

// Names of a layout's items in order; spacers are described by their hint
// and policies.
QStringList layoutItems(const QLayout *layout)
{
    QStringList names;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget()) {
            names << item->widget()->objectName();
        } else if (item->layout()) {
            names << item->layout()->objectName();
        } else if (QSpacerItem *spacer = item->spacerItem()) {
            // A spacer has no object name to compare. One with a hint of 40 by 20 that grows
            // sideways reads "spacer 40x20 Expanding/Minimum", the text layouts_data() expects.
            names << QStringLiteral("spacer %1x%2 %3/%4")
                         .arg(spacer->sizeHint().width())
                         .arg(spacer->sizeHint().height())
                         .arg(policyName(spacer->sizePolicy().horizontalPolicy()),
                              policyName(spacer->sizePolicy().verticalPolicy()));
        }
    }
    return names;
}

// These classes share no base with a text property, so each kind is tried in turn. An object of
// another kind gives a marker and not an empty string, because the groupBox row of texts_data()
// expects an empty title and would otherwise match it.
QString shownText(const QObject *object)
{
    if (auto *button = qobject_cast<const QAbstractButton *>(object))
        return button->text();
    if (auto *box = qobject_cast<const QGroupBox *>(object))
        return box->title();
    if (auto *action = qobject_cast<const QAction *>(object))
        return action->text();
    if (auto *menu = qobject_cast<const QMenu *>(object))
        return menu->title();
    return QStringLiteral("<no text>");
}

// Images of different formats can compare unequal even when their pixels look the same, so both
// sides are brought to one format first.
QImage argb(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Searches all descendants, not just direct children. The result is null when the name is absent
// and also when it belongs to an object of another type.
template <typename T>
T *child(const MainWindow &window, const char *name)
{
    return window.findChild<T *>(QString::fromLatin1(name));
}

} // namespace

// Takes the place of the browser. QDesktopServices calls the handler by its method name, so open()
// has to be a slot of a class with Q_OBJECT, taking one QUrl.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls << url; }
};

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void startupState();
    void widgetTree_data();
    void widgetTree();
    void layouts_data();
    void layouts();
    void texts_data();
    void texts();
    void sizes_data();
    void sizes();
    void menu();
    void onlyTablesHaveStyleSheets();
    void topAreaKeepsItsHeight();
    void modeButtonsExcludeEachOther();

    void clearEmptiesTablesAndList();
    void foldersDifferingInCase();
    void webActions_data();
    void webActions();
    void settingsDialogIsModal();
    void exitEndsEventLoopWithZero_data();
    void exitEndsEventLoopWithZero();
    void exitWhileReadHangs();
    void exportPastTheFileSizeLimitFails();

private:
    std::unique_ptr<TestSandbox> sandbox;
};

void TestMainWindow::initTestCase()
{
    sandbox = std::make_unique<TestSandbox>();
}

void TestMainWindow::startupState()
{
    // The window is never shown here, so what is read below is the state its constructor leaves.
    MainWindow window;
    QCOMPARE(window.objectName(), QStringLiteral("MainWindow"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Veldaro重复文件查找软件 v1.0.1"));
    // Image equality includes the size, so this holds only while the icon yields a pixmap with the
    // dimensions of the resource image.
    QCOMPARE(argb(window.windowIcon().pixmap(64, 64).toImage()),
             argb(QImage(":/icons/images/icon.png")));
    QCOMPARE(window.size(), QSize(800, 600));

    QCOMPARE(child<QProgressBar>(window, "progressBar")->value(), 0);
    QCOMPARE(child<QProgressBar>(window, "progressBar")->minimum(), 0);
    QCOMPARE(child<QProgressBar>(window, "progressBar")->maximum(), 100);
    QVERIFY(!child<QPushButton>(window, "clearBtn")->isEnabled());
    QVERIFY(!child<QPushButton>(window, "stopBtn")->isEnabled());
    QVERIFY(child<QPushButton>(window, "runBtn")->isEnabled());
    QVERIFY(child<QPushButton>(window, "addDirBtn")->isEnabled());
    QVERIFY(child<QPushButton>(window, "settingBtn")->isEnabled());
    QVERIFY(child<QPushButton>(window, "pushButton_5")->isEnabled());
    QVERIFY(child<QRadioButton>(window, "compAllChk")->isChecked());
    QVERIFY(!child<QRadioButton>(window, "compFirstChk")->isChecked());

    QCOMPARE(child<QTableWidget>(window, "dirPathsTab")->rowCount(), 0);
    QCOMPARE(child<QTableWidget>(window, "dirPathsTab")->columnCount(), 2);
    QCOMPARE(child<ResultsView>(window, "tableWidget")->rowCount(), 0);
    QVERIFY(window.searchFolders().isEmpty());

    // Searched for as children because QMainWindow::statusBar() would create a status bar when
    // there is none.
    QVERIFY(window.findChildren<QStatusBar *>().isEmpty());
    QVERIFY(window.findChildren<QToolBar *>().isEmpty());
}

void TestMainWindow::widgetTree_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parentName");

    // Each entry is object name, class and parent's object name. A nested layout has the outer
    // layout as its parent, but the widgets in it belong to the widget being laid out:
    // horizontalLayout is under verticalLayout, while its addDirBtn is under groupBox.
    const QList<std::array<const char *, 3>> tree = {
        {"actOpenWebsite", "QAction", "MainWindow"},
        {"actOpenHelpUrl", "QAction", "MainWindow"},
        {"centralwidget", "QWidget", "MainWindow"},
        {"verticalLayout_2", "QVBoxLayout", "centralwidget"},
        {"groupBox", "QGroupBox", "centralwidget"},
        {"verticalLayout", "QVBoxLayout", "groupBox"},
        {"horizontalLayout", "QHBoxLayout", "verticalLayout"},
        {"addDirBtn", "QPushButton", "groupBox"},
        {"compAllChk", "QRadioButton", "groupBox"},
        {"compFirstChk", "QRadioButton", "groupBox"},
        {"settingBtn", "QPushButton", "groupBox"},
        {"dirPathsTab", "QTableWidget", "groupBox"},
        {"groupBox_2", "QGroupBox", "centralwidget"},
        {"gridLayout", "QGridLayout", "groupBox_2"},
        {"tableWidget", "ResultsView", "groupBox_2"},
        {"progressBar", "QProgressBar", "groupBox_2"},
        {"horizontalLayout_2", "QHBoxLayout", "verticalLayout_2"},
        {"clearBtn", "QPushButton", "centralwidget"},
        {"stopBtn", "QPushButton", "centralwidget"},
        {"runBtn", "QPushButton", "centralwidget"},
        {"pushButton_5", "QPushButton", "centralwidget"},
        {"menubar", "QMenuBar", "MainWindow"},
        {"menu", "QMenu", "menubar"},
    };
    for (const auto &node : tree)
        QTest::newRow(node[0]) << node[0] << node[1] << node[2];
}

void TestMainWindow::widgetTree()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, parentName);

    MainWindow window;
    // All matches are collected, where findChild() would stop at the first, so two objects sharing
    // a name fail the count.
    const QList<QObject *> found = window.findChildren<QObject *>(name);
    QCOMPARE(found.size(), 1);
    // This is the object's actual class, so a subclass put in place of the expected one fails, as
    // does a plain table where ResultsView is expected.
    QCOMPARE(QString::fromLatin1(found.first()->metaObject()->className()), className);
    QVERIFY(found.first()->parent());
    QCOMPARE(found.first()->parent()->objectName(), parentName);
}

void TestMainWindow::layouts_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QStringList>("items");

    const QString spacer = QStringLiteral("spacer 40x20 Expanding/Minimum");
    QTest::newRow("central") << "centralwidget"
                             << "verticalLayout_2"
                             << QStringList{"groupBox", "groupBox_2", "horizontalLayout_2"};
    QTest::newRow("top area") << "groupBox"
                              << "verticalLayout" << QStringList{"horizontalLayout", "dirPathsTab"};
    // The empty owner marks a layout nested in another one. No widget's layout() returns it, so
    // layouts() leaves out that check.
    QTest::newRow("top row") << ""
                             << "horizontalLayout"
                             << QStringList{"addDirBtn", "compAllChk", "compFirstChk", spacer,
                                            "settingBtn"};
    QTest::newRow("results area") << "groupBox_2"
                                  << "gridLayout" << QStringList{"tableWidget", "progressBar"};
    QTest::newRow("bottom row") << ""
                                << "horizontalLayout_2"
                                << QStringList{"clearBtn", "stopBtn", "runBtn", spacer,
                                               "pushButton_5"};
}

void TestMainWindow::layouts()
{
    QFETCH(QString, owner);
    QFETCH(QString, layout);
    QFETCH(QStringList, items);

    MainWindow window;
    auto *found = window.findChild<QLayout *>(layout);
    QVERIFY(found);
    // layout() gives only the layout installed on the widget itself, so this tells an installed
    // layout from one that merely exists somewhere in the window.
    if (!owner.isEmpty())
        QCOMPARE(window.findChild<QWidget *>(owner)->layout(), found);
    QCOMPARE(layoutItems(found), items);
}

void TestMainWindow::texts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");

    QTest::newRow("actOpenWebsite") << "actOpenWebsite" << QStringLiteral("Veldaro官网");
    QTest::newRow("actOpenHelpUrl leading blank")
        << "actOpenHelpUrl" << QStringLiteral(" 使用帮助");
    QTest::newRow("groupBox") << "groupBox" << QString();
    QTest::newRow("addDirBtn") << "addDirBtn" << QStringLiteral("添加文件夹");
    QTest::newRow("compAllChk") << "compAllChk" << QStringLiteral("在全部文件夹中查找");
    QTest::newRow("compFirstChk") << "compFirstChk"
                                  << QStringLiteral("第一个文件夹与其它文件夹对比");
    QTest::newRow("settingBtn") << "settingBtn" << QStringLiteral("更多设置");
    QTest::newRow("groupBox_2") << "groupBox_2" << QStringLiteral("输出结果");
    QTest::newRow("clearBtn") << "clearBtn" << QStringLiteral("清空");
    QTest::newRow("stopBtn") << "stopBtn" << QStringLiteral("终止");
    QTest::newRow("runBtn") << "runBtn" << QStringLiteral("查找");
    QTest::newRow("pushButton_5") << "pushButton_5" << QStringLiteral("退出");
    QTest::newRow("menu") << "menu" << QStringLiteral("Veldaro官网");
}

void TestMainWindow::texts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    MainWindow window;
    QObject *object = window.findChild<QObject *>(name);
    QVERIFY(object);
    QCOMPARE(shownText(object), text);
}

void TestMainWindow::sizes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QSize>("maximum");

    // QWIDGETSIZE_MAX is the maximum a widget has by default, so these rows state that no upper
    // bound was set.
    const QSize unlimited(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QSize button(100, 32);
    for (const char *name :
         {"addDirBtn", "settingBtn", "clearBtn", "stopBtn", "runBtn", "pushButton_5"})
        QTest::newRow(name) << name << button << unlimited;
    // Only the height is capped; the width stays free. topAreaKeepsItsHeight() checks the effect
    // of this cap in a tall window.
    QTest::newRow("groupBox") << "groupBox" << QSize(0, 0) << QSize(QWIDGETSIZE_MAX, 180);
    QTest::newRow("groupBox_2") << "groupBox_2" << QSize(0, 0) << unlimited;
    // The empty name stands for the window itself, which a search among its own children could not
    // find.
    QTest::newRow("MainWindow") << "" << QSize(0, 0) << unlimited;
}

void TestMainWindow::sizes()
{
    QFETCH(QString, name);
    QFETCH(QSize, minimum);
    QFETCH(QSize, maximum);
    MainWindow window;
    QWidget *widget = name.isEmpty() ? &window : window.findChild<QWidget *>(name);
    QVERIFY(widget);
    // This is the minimum set on the widget, not its size hint, so 0 by 0 means that none was set.
    QCOMPARE(widget->minimumSize(), minimum);
    QCOMPARE(widget->maximumSize(), maximum);
}

void TestMainWindow::menu()
{
    MainWindow window;
    auto *menubar = child<QMenuBar>(window, "menubar");
    QCOMPARE(window.menuBar(), menubar);
    QCOMPARE(menubar->geometry(), QRect(0, 0, 800, 21));
    auto *menu = child<QMenu>(window, "menu");
    // A menu appears in the menu bar as its menuAction(). Comparing the whole list also rules out
    // a second menu.
    QCOMPARE(menubar->actions(), QList<QAction *>{menu->menuAction()});

    auto *website = child<QAction>(window, "actOpenWebsite");
    auto *help = child<QAction>(window, "actOpenHelpUrl");
    // The order counts as well. The outer parentheses are needed because the preprocessor would
    // take the comma inside the braces for one between macro arguments.
    QCOMPARE(menu->actions(), (QList<QAction *>{website, help}));
    // Without NoRole, Qt on macOS may move an action to the application menu because of its text,
    // and the menu would lose it there.
    QCOMPARE(website->menuRole(), QAction::NoRole);
    QCOMPARE(help->menuRole(), QAction::NoRole);
}

void TestMainWindow::onlyTablesHaveStyleSheets()
{
    MainWindow window;
    // A style sheet on the window would apply to its children too, although their own styleSheet()
    // stays empty, so the loop below could not notice it.
    QVERIFY(window.styleSheet().isEmpty());
    const auto widgets = window.findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        // QTableWidget is a QTableView, and the headers are child widgets of their own, so both
        // kinds are excepted. The other widgets inside a table, such as its viewport, are still
        // checked.
        if (qobject_cast<QTableView *>(widget) || qobject_cast<QHeaderView *>(widget))
            continue;
        QVERIFY2(widget->styleSheet().isEmpty(), qPrintable(widget->objectName()));
    }
}

void TestMainWindow::topAreaKeepsItsHeight()
{
    MainWindow window;
    // Tall enough to tell a capped top area from a shared one: 1200 less 21 for the menu bar and
    // 180 for the top leaves about 1000 for the rest, whereas an even split would give the results
    // less than 600.
    window.resize(800, 1200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *top = child<QGroupBox>(window, "groupBox");
    auto *results = child<QGroupBox>(window, "groupBox_2");
    // Waits until the layout has handed out the new height. Before that the top area could pass
    // the next check merely because nothing had grown yet.
    QTRY_VERIFY_WITH_TIMEOUT(results->height() > 800, 30000);
    QVERIFY(top->height() <= 180);
}

void TestMainWindow::modeButtonsExcludeEachOther()
{
    MainWindow window;
    auto *all = child<QRadioButton>(window, "compAllChk");
    auto *first = child<QRadioButton>(window, "compFirstChk");
    // Automatic exclusion works among buttons with the same parent widget, here groupBox, so
    // moving one of them to another parent would break the pair.
    QVERIFY(all->autoExclusive());
    QVERIFY(first->autoExclusive());
    first->click();
    QVERIFY(first->isChecked());
    QVERIFY(!all->isChecked());
    all->click();
    QVERIFY(all->isChecked());
    QVERIFY(!first->isChecked());
}

void TestMainWindow::clearEmptiesTablesAndList()
{
    MainWindow window;
    const QString folder = sandbox->makeFolder("clear-me");
    ModalAnswerer answerer;
    // Must be in place before the click below, which does not return while the folder dialog is
    // open. A dialog in which the folder cannot be chosen is dismissed, so that the test goes on
    // and fails at the comparison.
    answerer.setHandler([&](QWidget *modal) {
        if (!ModalAnswerer::chooseFolder(modal, folder))
            ModalAnswerer::dismiss(modal);
    });
    child<QPushButton>(window, "addDirBtn")->click();
    QCOMPARE(window.searchFolders(), QStringList{folder});

    auto *results = child<ResultsView>(window, "tableWidget");
    DupEntry entry;
    entry.path = folder + "/x";
    // Rows are put straight into the model, which saves running a search. Their equal paths do not
    // matter, since only the row count is looked at afterwards.
    results->resultsModel()->insertEntries(0, {entry, entry, entry});
    auto *progress = child<QProgressBar>(window, "progressBar");
    // Neither end of the range, so a reset to 0 or a jump to 100 by the clear button would show.
    progress->setValue(70);
    // A finished search leaves the clear button enabled.
    auto *clear = child<QPushButton>(window, "clearBtn");
    clear->setEnabled(true);

    clear->click();

    QCOMPARE(results->rowCount(), 0);
    QCOMPARE(child<QTableWidget>(window, "dirPathsTab")->rowCount(), 0);
    QVERIFY(window.searchFolders().isEmpty());
    // Clearing leaves the progress bar and the state of the buttons as they were; only the rows
    // and the folder list go.
    QCOMPARE(progress->value(), 70);
    QVERIFY(clear->isEnabled());
    QVERIFY(!child<QPushButton>(window, "stopBtn")->isEnabled());
    QCOMPARE(child<QTableWidget>(window, "dirPathsTab")->columnCount(), 2);
}

void TestMainWindow::foldersDifferingInCase()
{
    MainWindow window;
    const QString upper = sandbox->makeFolder("Music");
    const QString lower = sandbox->root() + "/music";
    // Refused where the file system folds case: the name is taken.
    const bool twoFolders = QDir().mkdir(lower);
    QStringList notices;
    ModalAnswerer answerer;
    QString picking;
    // One handler serves both turns of the loop: picking is captured by reference and names the
    // folder of the current turn. A message box has its text noted first, and is then dismissed
    // because no folder can be chosen in it.
    answerer.setHandler([&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            notices << box->text();
        if (!ModalAnswerer::chooseFolder(modal, picking))
            ModalAnswerer::dismiss(modal);
    });
    for (const QString &folder : {upper, lower}) {
        picking = folder;
        child<QPushButton>(window, "addDirBtn")->click();
    }
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    // What is expected here does not depend on whether the second folder could be made: names that
    // differ only in case count as the same folder on these systems.
    Q_UNUSED(twoFolders);
    QCOMPARE(window.searchFolders(), QStringList{upper});
    // Exactly one notice: the first folder goes in silently and the second is refused.
    QCOMPARE(notices, QStringList{QStringLiteral("新增目录不能与已有目录存在相互包含关系")});
#else
    // Two folders on a case-sensitive file system.
    if (!twoFolders)
        QSKIP("this file system folds case");
    // Both are kept in the order they were picked, with no message box on the way.
    QCOMPARE(window.searchFolders(), QStringList({upper, lower}));
    QCOMPARE(notices, QStringList());
#endif
}

void TestMainWindow::webActions_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QUrl>("url");
    QTest::newRow("home page") << "actOpenWebsite" << QUrl("https://www.veldaro.com/");
    QTest::newRow("help page") << "actOpenHelpUrl"
                               << QUrl("https://www.veldaro.com/help/dupfinder");
}

void TestMainWindow::webActions()
{
    QFETCH(QString, action);
    QFETCH(QUrl, url);

    UrlCatcher catcher;
    // Has to come before the trigger, or the address would be opened in a real browser. It covers
    // the https scheme only.
    QDesktopServices::setUrlHandler("https", &catcher, "open");
    MainWindow window;
    window.findChild<QAction *>(action)->trigger();
    // The registration holds for the whole process while the catcher lives on this function's
    // stack, so it is removed before the checks, which may return early.
    QDesktopServices::unsetUrlHandler("https");

    // The list is compared as a whole, so opening the page twice fails as well.
    QCOMPARE(catcher.urls, QList<QUrl>{url});
    QVERIFY(url.isValid());
}

void TestMainWindow::settingsDialogIsModal()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QString className;
    bool parentless = false;
    Qt::WindowModality modality = Qt::NonModal;
    ModalAnswerer answerer;
    // The handler only records, and the checks follow after the click. A failed QCOMPARE in here
    // would leave just the lambda, before dismiss(), and the dialog would stay open.
    answerer.setHandler([&](QWidget *modal) {
        className = QString::fromLatin1(modal->metaObject()->className());
        parentless = modal->parentWidget() == nullptr;
        modality = modal->windowModality();
        ModalAnswerer::dismiss(modal);
    });
    child<QPushButton>(window, "settingBtn")->click();

    QCOMPARE(className, QStringLiteral("QWDialogSetting"));
    QVERIFY(parentless);
    QCOMPARE(modality, Qt::ApplicationModal);
    // The dialog is gone once click() has returned, so nothing keeps the window blocked.
    QVERIFY(!QApplication::activeModalWidget());
}

void TestMainWindow::exitEndsEventLoopWithZero_data()
{
    QTest::addColumn<bool>("useExitButton");
    QTest::newRow("退出") << true;
    QTest::newRow("window closed") << false;
}

void TestMainWindow::exitEndsEventLoopWithZero()
{
    QFETCH(bool, useExitButton);
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Runs once exec() below has started the event loop. A request to quit made before that would
    // have no effect, and exec() would go on running.
    QTimer::singleShot(0, &window, [&] {
        if (useExitButton)
            child<QPushButton>(window, "pushButton_5")->click();
        else
            window.close();
    });
    QTimer guard;
    guard.setSingleShot(true);
    // Turns a loop that does not end into a failure: after 20 seconds exec() returns 99 instead of
    // 0.
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(20000);

    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!window.isVisible());
}

// "退出" while the search is held in a read that never returns: the program,
// run as its main() runs it, ends all the same, with status 0. It gives the
// search half a second; the bound leaves room for a slow, loaded machine and
// still tells that apart from waiting on the read, which never ends.
void TestMainWindow::exitWhileReadHangs()
{
    const QString folder = sandbox->makeFolder("hung");
    // Both files hold the same four bytes, so their sizes match and only reading them can show
    // whether they are duplicates.
    QVERIFY(writeFile(folder + "/a.txt", "pair"));
    QVERIFY(writeFile(folder + "/b.txt", "pair"));
    QProcess program;
    // Only the error output is passed on to the test's own; standard output stays with QProcess,
    // where the "closing" line is read from.
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // On Windows the build gives the path relative to this test's folder.
    const QString stalledExit = QStringLiteral(STALLED_EXIT_PATH);
    program.start(QDir::isRelativePath(stalledExit)
                      ? QCoreApplication::applicationDirPath() + '/' + stalledExit
                      : stalledExit,
                  {folder});
    QVERIFY(program.waitForStarted());
    // Also stops waiting when the program has ended, so a crash at the start does not cost the
    // full two minutes. The comparison below then fails, as there is no line to read.
    QVERIFY(QTest::qWaitFor(
        [&] { return program.canReadLine() || program.state() == QProcess::NotRunning; }, 120000));
    // A line ends in "\r\n" on Windows.
    QCOMPARE(program.readLine().trimmed(), QByteArray("closing"));
    // Started only now, so the time for starting the program and reaching the hanging read is not
    // counted.
    QElapsedTimer clock;
    clock.start();
    const bool ended = program.waitForFinished(60000);
    const qint64 took = clock.elapsed();
    // Ended by force before the check below can leave the function, so that no hung program
    // outlives the test.
    if (!ended) {
        program.kill();
        program.waitForFinished();
    }
    QVERIFY(ended);
    // waitForFinished() allows 60 seconds, so an exit that takes 12 still gets here and fails with
    // "12000" or so as its message; one that never comes has failed the check above.
    QVERIFY2(took < 10000, qPrintable(QString::number(took)));
    // Comes before the exit code, which means something only after a normal exit.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

// An export past the file-size limit (ulimit -f), in the program as its
// main() starts it: the write fails as on a full disk, with its reason, and
// leaves nothing behind; the system does not end the program (SIGXFSZ).
void TestMainWindow::exportPastTheFileSizeLimitFails()
{
#ifndef EXPORT_UNDER_LIMIT_PATH
    QSKIP("no file-size limit of the process on this system");
#else
    const QString folder = sandbox->makeFolder("limited");
    QProcess program;
    // Runs in the child between fork and exec, so the limit never touches the test process, and it
    // has to be set before start(). An ignored signal stays ignored across exec; restoring the
    // default makes the program itself responsible for ignoring it.
    program.setChildProcessModifier([] {
        // As a shell leaves it, whatever this test process does with it.
        std::signal(SIGXFSZ, SIG_DFL);
        // Soft and hard limit are both 16384 bytes, a quarter of the 65536 the program tries to
        // export, so the write has to run into it.
        const rlimit limit{16 * 1024, 16 * 1024};
        // If the limit cannot be set, the child ends before the program is loaded. The program's
        // own main() returns 0, 1 or 3, so 121 points to this step.
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(121);
    });
    program.start(QStringLiteral(EXPORT_UNDER_LIMIT_PATH), {folder + "/结果.csv"});
    QVERIFY(program.waitForFinished(60000));
    // A program ended by SIGXFSZ would show up here as CrashExit.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    // 1 means that the export reported a failure; 0 would mean the limit had not taken effect.
    QCOMPARE(program.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(program.readAllStandardOutput()),
             QStringLiteral("文件过大，超出了系统允许的大小"));
    // Hidden entries are listed too, so a leftover temporary file with a leading dot is noticed
    // just like a partial export.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
#endif
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
