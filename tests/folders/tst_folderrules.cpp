/*
 * Checks the rules for accepting a search folder and the building of the folder table, without a
 * main window. Path pairs go through isNestedPath() in both orders, and folderRefusal() must
 * return the exact message of the rule that applies, or an empty string for an accepted folder.
 * The system root and the case rule are passed in as arguments, so most Windows and macOS cases
 * run on any platform; what the build itself decides is checked apart. The table tests each set up
 * a table of their own, so no state passes between tests.
 */
#include "dirpathstable.h"
#include "folderrules.h"

#include <QAbstractItemView>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace {

// Each rule has its own message, so where two rules match, the text returned tells which one was
// asked first.
const QString nested = QStringLiteral("新增目录不能与已有目录存在相互包含关系");
const QString systemDrive = QStringLiteral("为了您的电脑安全，不可以选择整个系统盘");
const QString sensitive = QStringLiteral("为了您的电脑安全，不可以选择系统敏感路径");

} // namespace

class TestFolderRules : public QObject
{
    Q_OBJECT

private slots:
    void nestedPath_data();
    void nestedPath();
    void nestedPathLeavesArgumentsAlone();

    void refusal_data();
    void refusal();
    void platformRules();

    void tableSetup();
    void appendedRow();
};

void TestFolderRules::nestedPath_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<bool>("result");

    QTest::newRow("same folder") << "D:/Photos"
                                 << "D:/Photos" << true << true;
    QTest::newRow("inside") << "D:/Photos/2020"
                            << "D:/Photos" << true << true;
    QTest::newRow("contains") << "D:/Photos"
                              << "D:/Photos/2020/May" << true << true;
    // "D:/Photo" is a prefix of "D:/Photos" as text but not a folder above it. A match has to end
    // at a separator.
    QTest::newRow("sibling with common prefix") << "D:/Photo"
                                                << "D:/Photos" << true << false;
    QTest::newRow("prefix the other way") << "D:/Photos2"
                                          << "D:/Photos" << true << false;
    QTest::newRow("drive root contains all") << "D:/"
                                             << "D:/Photos" << true << true;
    QTest::newRow("other drive") << "E:/Photos"
                                 << "D:/Photos" << true << false;
    QTest::newRow("trailing slash on one side") << "D:/Photos/"
                                                << "D:/Photos" << true << true;
    // The same pair as in the next row; only the flag differs, and with it the result.
    QTest::newRow("case ignored") << "d:/photos/2020"
                                  << "D:/Photos" << true << true;
    QTest::newRow("case kept") << "d:/photos/2020"
                               << "D:/Photos" << false << false;
    // Ä and ä match only if case is ignored for all letters, not just for A to Z.
    QTest::newRow("non-ASCII case ignored")
        << QStringLiteral("/data/ÄRGER/x") << QStringLiteral("/data/ärger") << true << true;
    QTest::newRow("unix root") << "/"
                               << "/home/me" << true << true;
    QTest::newRow("unix siblings") << "/home/me"
                                   << "/home/me2" << true << false;
}

void TestFolderRules::nestedPath()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, ignoreCase);
    QFETCH(bool, result);
    QCOMPARE(isNestedPath(first, second, ignoreCase), result);
    // The relation has no direction, so swapping the arguments must not change the result: a new
    // folder may lie inside a listed one or around it.
    QCOMPARE(isNestedPath(second, first, ignoreCase), result);
}

void TestFolderRules::nestedPathLeavesArgumentsAlone()
{
    const QString first = QStringLiteral("D:/Photos");
    const QString second = QStringLiteral("D:/PHOTOS/x");
    // Both strings hold capitals, so lowering their case in place for the comparison would show up
    // in the checks below.
    QVERIFY(isNestedPath(first, second, true));
    QCOMPARE(first, QStringLiteral("D:/Photos"));
    QCOMPARE(second, QStringLiteral("D:/PHOTOS/x"));
}

void TestFolderRules::refusal_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("ignoreCase");

    const QStringList none;
    // An empty message means that the folder may be added.
    const QString ok;

    // A Windows system drive.
    QTest::newRow("win: same folder twice")
        << "C:/" << QStringList{"D:/Photos"} << "D:/Photos" << nested << true;
    QTest::newRow("win: inside, other case")
        << "C:/" << QStringList{"D:/Photos"} << "d:/photos/2020" << nested << true;
    QTest::newRow("win: drive of a listed folder")
        << "C:/" << QStringList{"D:/Photos"} << "D:/" << nested << true;
    QTest::newRow("win: common prefix only")
        << "C:/" << QStringList{"D:/Photos"} << "D:/Photos2" << ok << true;
    // "E:/a" does not clash but "D:/Photos" does, so the check must not stop at the first listed
    // folder.
    QTest::newRow("win: checked against every folder")
        << "C:/" << QStringList{"E:/a", "D:/Photos"} << "D:/Photos/x" << nested << true;
    QTest::newRow("win: other drive root") << "C:/" << none << "D:/" << ok << true;
    QTest::newRow("win: everything below a listed root")
        << "C:/" << QStringList{"D:/"} << "D:/any/folder" << nested << true;
    QTest::newRow("win: system drive") << "C:/" << none << "C:/" << systemDrive << true;
    // Both the containment rule and the system drive rule fit "C:/" here, and containment has to
    // answer first.
    QTest::newRow("win: containment before system drive")
        << "C:/" << QStringList{"C:/Users/me"} << "C:/" << nested << true;
    QTest::newRow("win: Windows") << "C:/" << none << "C:/Windows" << sensitive << true;
    QTest::newRow("win: Program Files") << "C:/" << none << "C:/Program Files" << sensitive << true;
    // The same precedence over the sensitive folders: C:/Windows alone would give the other
    // message, but it holds the listed C:/Windows/Temp.
    QTest::newRow("win: containment before sensitive")
        << "C:/" << QStringList{"C:/Windows/Temp"} << "C:/Windows" << nested << true;
    // A sensitive folder is matched as a whole path, so folders below it are accepted, and so is a
    // longer name such as "Program Files (x86)".
    QTest::newRow("win: below Windows") << "C:/" << none << "C:/Windows/System32" << ok << true;
    QTest::newRow("win: Program Files (x86)")
        << "C:/" << none << "C:/Program Files (x86)" << ok << true;
    QTest::newRow("win: Windows in other case") << "C:/" << none << "C:/windows" << ok << true;
    // The sensitive Windows folders are those under the given root, here "C:/", so the same name
    // on D: is an ordinary folder.
    QTest::newRow("win: Windows on another drive") << "C:/" << none << "D:/Windows" << ok << true;
    QTest::newRow("win: system drive in other case") << "C:/" << none << "c:/" << ok << true;
    // A "/" root together with ignored case, the pairing for macOS: Music and music are one folder
    // there.
    QTest::newRow("mac: same folder in other case")
        << "/" << QStringList{"/Users/me/Music"} << "/Users/me/music" << nested << true;

    // The root of a Unix-like system.
    QTest::newRow("unix: root") << "/" << none << "/" << systemDrive << false;
    QTest::newRow("unix: containment before root")
        << "/" << QStringList{"/home/me"} << "/" << nested << false;
    QTest::newRow("unix: home folder") << "/" << QStringList{"/srv/a"} << "/home/me" << ok << false;
    // With case kept, Music and music are two folders, so neither this row nor the next is a
    // clash. The third row repeats the next one in matching case and is refused.
    QTest::newRow("unix: other case, other folder")
        << "/" << QStringList{"/data/Music"} << "/data/music" << ok << false;
    QTest::newRow("unix: inside a folder of other case")
        << "/" << QStringList{"/data/Music"} << "/data/music/Live" << ok << false;
    QTest::newRow("unix: nested in the same case")
        << "/" << QStringList{"/data/Music"} << "/data/Music/Live" << nested << false;
#ifndef Q_OS_WIN
    // Left out on Windows, where these names are not refused; platformRules() checks that side.
    QTest::newRow("unix: /proc") << "/" << none << "/proc" << sensitive << false;
    QTest::newRow("unix: /sys") << "/" << none << "/sys" << sensitive << false;
    QTest::newRow("unix: /dev") << "/" << none << "/dev" << sensitive << false;
    QTest::newRow("unix: containment before pseudo fs")
        << "/" << QStringList{"/dev/shm"} << "/dev" << nested << false;
    QTest::newRow("unix: below /dev") << "/" << none << "/dev/shm" << ok << false;
    QTest::newRow("unix: /proc in other case") << "/" << none << "/Proc" << ok << false;
    // Begins with "/sys" but is another folder, so comparing prefixes would refuse it by mistake.
    QTest::newRow("unix: prefix of /sys") << "/" << none << "/system" << ok << false;
    QTest::newRow("unix: /dev with slash") << "/" << none << "/dev/" << ok << false;
#endif
}

void TestFolderRules::refusal()
{
    QFETCH(QString, root);
    QFETCH(QStringList, listed);
    QFETCH(QString, chosen);
    QFETCH(QString, message);
    QFETCH(bool, ignoreCase);
    // The arguments follow the function's order, with the chosen folder first, not the order of
    // the data columns.
    QCOMPARE(folderRefusal(chosen, listed, root, ignoreCase), message);
}

// The answers of the platform file the build chose.
void TestFolderRules::platformRules()
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    QVERIFY(folderNamesIgnoreCase());
#else
    QVERIFY(!folderNamesIgnoreCase());
#endif
#ifdef Q_OS_WIN
    // No kernel pseudo file systems there: such a name is a user's folder.
    QCOMPARE(folderRefusal(QStringLiteral("/proc"), {}, QStringLiteral("C:/"), true), QString());
#else
    // Root and case flag are the Windows ones on purpose: the refusal must come from the build's
    // own list, whatever is passed in.
    QCOMPARE(folderRefusal(QStringLiteral("/proc"), {}, QStringLiteral("C:/"), true), sensitive);
#endif
}

void TestFolderRules::tableSetup()
{
    QTableWidget table;
    setupDirPathsTable(&table);

    QCOMPARE(table.columnCount(), 2);
    QCOMPARE(table.horizontalHeaderItem(0)->text(), QStringLiteral("路径"));
    QCOMPARE(table.horizontalHeaderItem(1)->text(), QStringLiteral("删除"));
    QCOMPARE(table.rowCount(), 0);
    // Nothing can be selected, yet the table still has a current cell, which appendedRow() checks.
    QCOMPARE(table.selectionMode(), QAbstractItemView::NoSelection);
    QCOMPARE(table.editTriggers(),
             QAbstractItemView::EditTriggers(QAbstractItemView::NoEditTriggers));
    QCOMPARE(table.verticalHeader()->defaultSectionSize(), 30);
    QVERIFY(table.alternatingRowColors());
    // Compared as one string, so even a change of spacing in the style sheet fails here.
    QCOMPARE(
        table.horizontalHeader()->styleSheet(),
        QStringLiteral("QHeaderView{background-color:#f0f0f0;}QHeaderView::section{height:26px;"
                       "color:#000;border:1px solid #cbcbcb;border-left-width:0;"
                       "background:transparent;}"));
    // The styling belongs on the header alone. A sheet set on the table would also reach the
    // widgets inside it, such as the buttons in the rows.
    QVERIFY(table.styleSheet().isEmpty());
    // The path column takes the width left over, while the button column starts at 80 and can be
    // dragged.
    QCOMPARE(table.horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
    QCOMPARE(table.horizontalHeader()->sectionResizeMode(1), QHeaderView::Interactive);
    QCOMPARE(table.columnWidth(1), 80);
}

void TestFolderRules::appendedRow()
{
    QTableWidget table;
    setupDirPathsTable(&table);
    appendDirPathRow(&table, QStringLiteral("/srv/a"));
    // Hidden before the second row is added, to show that appending counts hidden rows: the new
    // row is 1, and row 0 is neither reused nor shown again.
    table.setRowHidden(0, true);

    QPushButton *button = appendDirPathRow(&table, QStringLiteral("/srv/b"));

    QCOMPARE(table.rowCount(), 2);
    QCOMPARE(table.currentRow(), 1);
    QCOMPARE(table.currentColumn(), 0);
    QTableWidgetItem *item = table.item(1, 0);
    QVERIFY(item);
    // In the system's form, with backslashes on Windows.
    QCOMPARE(item->text(), QDir::toNativeSeparators(QStringLiteral("/srv/b")));
    // The enumerator is cast because QCOMPARE needs the same type on both sides.
    QCOMPARE(item->type(), int(QTableWidgetItem::Type));

    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("删除"));
    QCOMPARE(button->minimumSize(), QSize(60, 20));
    QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
    // The cell holds a label that merely contains the button, so code looking for the button has
    // to search the cell widget's children.
    auto *container = qobject_cast<QLabel *>(table.cellWidget(1, 1));
    QVERIFY(container);
    QCOMPARE(button->parentWidget(), container);
    QCOMPARE(container->contentsMargins(), QMargins(5, 0, 5, 0));
    QVERIFY(table.isRowHidden(0));
    QVERIFY(!table.isRowHidden(1));
}

// Creates a QApplication, which the table tests need for their widgets.
QTEST_MAIN(TestFolderRules)
#include "tst_folderrules.moc"
