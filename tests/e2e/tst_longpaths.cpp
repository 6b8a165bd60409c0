// Files whose paths are longer than the system takes in one call: the search
// reaches them a piece at a time, and so must every action on their rows.
#include "filesystemfixtures.h"
#include "localopen.h"
#include "mainwindow.h"
#include "modalanswerer.h"
#include "qwdialogshowinfo.h"
#include "resulttrashcontroller.h"
#include "resultsview.h"
#include "searchclock.h"
#include "searchsettings.h"
#include "testsandbox.h"
#include "trashedfile.h"
#include "windowdriver.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QtTest>

#include <memory>

#ifdef Q_OS_UNIX
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
// Writes name into folder, a folder below top reached a piece at a time
// from top, as no path-based call could past PATH_MAX.
bool writeBelow(const QString &top, const QString &folder, const char *name,
                const QByteArray &content)
{
    int at = ::open(QFile::encodeName(top).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const QString &piece : folder.mid(top.size() + 1).split('/')) {
        if (at < 0)
            return false;
        const int next =
            ::openat(at, QFile::encodeName(piece).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(at);
        at = next;
    }
    if (at < 0)
        return false;
    const int fd = ::openat(at, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ::close(at);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    return ::close(fd) == 0 && written;
}

// levels folders of 100-byte names below top, made one below the other as
// no path-based call could; the path of the deepest, empty on failure.
QString makeDeepFolders(const QString &top, int levels)
{
    int fd = ::open(QFile::encodeName(top).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QString path = top;
    for (int level = 0; fd >= 0 && level < levels; ++level) {
        const QByteArray name =
            "z" + QByteArray::number(level).rightJustified(2, '0') + QByteArray(97, 'd');
        const int next = ::mkdirat(fd, name.constData(), 0755) == 0
            ? ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
            : -1;
        ::close(fd);
        fd = next;
        path += "/" + QString::fromLatin1(name);
    }
    if (fd < 0)
        return {};
    ::close(fd);
    return path;
}
#endif

} // namespace

class TestLongPaths : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void rowActionsReachTheFile();
    void desktopOpenSaysWhy();
    void byNameTheContentIsRead();

private:
    QAction *action(MainWindow &window, const QString &text) const;
    bool inBin(const QString &path) const;
    // A row's file as the window found it, also at the end of a long path.
    bool isThere(const QString &path) const;

    std::unique_ptr<TestSandbox> sandbox;
    QString top;
    QString deepFolder;
    QString deepFile;
};

void TestLongPaths::initTestCase()
{
#ifndef Q_OS_UNIX
    QSKIP("the toolkit reaches long paths itself on Windows, through their \\\\?\\ form");
#else
    sandbox = std::make_unique<TestSandbox>();
    top = sandbox->makeFolder("long");
    // 45 levels of 100-byte names: past PATH_MAX, as the search reaches it.
    deepFolder = makeDeepFolders(top, 45);
    QVERIFY(!deepFolder.isEmpty());
    deepFile = deepFolder + "/deep.txt";
    QVERIFY(QFile::encodeName(deepFile).size() > PATH_MAX);
    QVERIFY(writeFile(top + "/a.txt", "the same bytes"));
    QVERIFY(writeBelow(top, deepFolder, "deep.txt", "the same bytes"));
    // The fixtures count as old enough to search.
    SearchClock::setOffsetMsecs(10000);
#endif
}

void TestLongPaths::cleanupTestCase()
{
    SearchClock::setOffsetMsecs(0);
#ifdef Q_OS_UNIX
    if (sandbox)
        removeTreeAt(AT_FDCWD, QFile::encodeName(top).constData());
#endif
    sandbox.reset();
}

QAction *TestLongPaths::action(MainWindow &window, const QString &text) const
{
    for (QAction *candidate : window.findChildren<QAction *>()) {
        if (candidate->text().startsWith(text))
            return candidate;
    }
    return nullptr;
}

bool TestLongPaths::inBin(const QString &path) const
{
    for (const TrashedFile &file : trashedFiles(sandbox->dataHome() + "/Trash")) {
        if (file.originalPath == path)
            return true;
    }
    return false;
}

bool TestLongPaths::isThere(const QString &path) const
{
#ifdef Q_OS_UNIX
    int at = ::open("/", O_RDONLY | O_DIRECTORY);
    const QStringList names = path.mid(1).split('/');
    for (qsizetype i = 0; at >= 0 && i + 1 < names.size(); ++i) {
        const int next =
            ::openat(at, QFile::encodeName(names.at(i)).constData(), O_RDONLY | O_DIRECTORY);
        ::close(at);
        at = next;
    }
    struct stat st;
    const bool there = at >= 0
        && ::fstatat(at, QFile::encodeName(names.last()).constData(), &st, 0) == 0
        && S_ISREG(st.st_mode);
    if (at >= 0)
        ::close(at);
    return there;
#else
    Q_UNUSED(path);
    return false;
#endif
}

// "查看", "移入回收站", its undo and the bulk move, each on the row of the
// file at the end of the long path, as on any other.
void TestLongPaths::rowActionsReachTheFile()
{
#ifdef Q_OS_UNIX
    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    driver.addFolder(top);
    QVERIFY(driver.runToEnd());
    QCOMPARE(driver.results()->rowCount(), 2);
    QCOMPARE(driver.pathAt(0), top + "/a.txt");
    QCOMPARE(driver.pathAt(1), deepFile);

    QString sizeShown;
    answerer.setHandler([&sizeShown](QWidget *modal) {
        if (auto *dialog = qobject_cast<QWDialogShowInfo *>(modal)) {
            sizeShown = dialog->findChild<QLabel *>("fileSizeLab")->text();
            dialog->reject();
        } else if (!ModalAnswerer::pressButton(modal, QStringLiteral("是"))) {
            ModalAnswerer::dismiss(modal);
        }
    });
    driver.detailsButton(1).click();
    QTRY_COMPARE_WITH_TIMEOUT(sizeShown, QStringLiteral("14 B = 0.0136719 KB"), 30000);
    // The dialog, and no notice.
    QCOMPARE(answerer.seenTexts(), QStringList({QString()}));
    answerer.clear();

    driver.trashButton(1).click();
    // The move ends on its own thread; the row goes when the window hears.
    QTRY_VERIFY_WITH_TIMEOUT(!driver.controllerBusy(), 30000);
    QVERIFY(inBin(deepFile));
    QVERIFY(!isThere(deepFile));
    QVERIFY(driver.results()->isRowHidden(1));
    QVERIFY2(answerer.seenTexts().isEmpty(), qPrintable(answerer.seenTexts().join('|')));

    QAction *undo = window.findChild<ResultTrashController *>()->undoAction();
    QVERIFY(undo->isEnabled());
    undo->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(isThere(deepFile), 30000);
    QVERIFY(!inBin(deepFile));
    QTRY_VERIFY_WITH_TIMEOUT(!driver.results()->isRowHidden(1), 30000);
    QCOMPARE(answerer.seenTexts(), QStringList());

    QAction *bulk = action(window, QStringLiteral("将所有未锁定的文件移入回收站"));
    QVERIFY(bulk);
    bulk->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seenCount(), 2, 30000);
    QVERIFY2(answerer.seenTexts().last().startsWith(QStringLiteral("已移入回收站：1 个文件")),
             qPrintable(answerer.seenTexts().last()));
    QVERIFY(inBin(deepFile));
    QVERIFY(!isThere(deepFile));
    QVERIFY(isThere(top + "/a.txt"));
#endif
}

// The desktop's programs take a path whole, which the system refuses past
// its limit: the user is told so, not that the file is gone.
void TestLongPaths::desktopOpenSaysWhy()
{
#ifdef Q_OS_UNIX
    const QString file = deepFolder + "/other.txt";
    QVERIFY(writeBelow(top, deepFolder, "other.txt", "other"));
    QCOMPARE(folderToOpenFor(file), deepFolder);
    ModalAnswerer answerer;
    openLocalFile(file);
    openLocalFolder(folderToOpenFor(file));
    openLocalFile(deepFolder + "/gone.txt");
    QCOMPARE(answerer.seenTexts(),
             QStringList({QStringLiteral("路径过长，桌面程序无法打开此文件"),
                          QStringLiteral("路径过长，桌面程序无法打开此文件夹"),
                          QStringLiteral("文件不存在")}));
#endif
}

// A search by name: the bulk move reads the copy at the end of the long
// path, equal to the one kept, and moves it.
void TestLongPaths::byNameTheContentIsRead()
{
#ifdef Q_OS_UNIX
    const QString named = sandbox->makeFolder("named");
    QVERIFY(writeFile(named + "/same.txt", "equal bytes"));
    const QString folder = makeDeepFolders(named, 45);
    QVERIFY(!folder.isEmpty());
    QVERIFY(writeBelow(named, folder, "same.txt", "equal bytes"));
    const QString deepCopy = folder + "/same.txt";
    QVERIFY(saveNameSearchSettings());
    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    driver.addFolder(named);
    const bool ended = driver.runToEnd();
    QFile::remove(searchSettingsFileName());
    QVERIFY(ended);
    QCOMPARE(driver.results()->rowCount(), 2);
    QCOMPARE(driver.pathAt(1), deepCopy);
    answerer.setHandler([](QWidget *modal) {
        if (!ModalAnswerer::pressButton(modal, QStringLiteral("是")))
            ModalAnswerer::dismiss(modal);
    });
    QAction *bulk = action(window, QStringLiteral("将所有未锁定的文件移入回收站"));
    QVERIFY(bulk);
    bulk->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seenCount(), 2, 30000);
    QVERIFY2(answerer.seenTexts().last().startsWith(QStringLiteral("已移入回收站：1 个文件")),
             qPrintable(answerer.seenTexts().last()));
    QVERIFY(inBin(deepCopy));
    QVERIFY(!isThere(deepCopy));
    removeTreeAt(AT_FDCWD, QFile::encodeName(named).constData());
#endif
}

QTEST_MAIN(TestLongPaths)
#include "tst_longpaths.moc"
