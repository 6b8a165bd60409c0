/*
 * Checks the file information dialog from its bare layout to its closing. Most tests make a dialog
 * without a parent, hand it an entry with setEntry() and then read its labels by object name; the
 * layout tests set no entry and the last one runs the dialog modally. Files are made in a sandbox
 * shared by all tests, and expected times come from fileFacts() and epochSecsToText() or are
 * written out for the zone set at the start. Tests of drawn text or key presses must first show
 * the dialog and wait for its window.
 */
#include "filefacts.h"
#include "filesystemfixtures.h"
#include "modalanswerer.h"
#include "qwdialogshowinfo.h"
#include "testsandbox.h"
#include "timetext.h"
#include "wholetextlabel.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextDocumentFragment>
#include <QDir>
#include <QtTest>

#include <ctime>
#include <memory>

namespace {

const QString timeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// Gives a label's text by object name. A label not found yields a text naming it, so the
// comparison fails with a readable message instead of following a null pointer.
QString labelText(const QDialog &dialog, const char *name)
{
    const auto *label = dialog.findChild<QLabel *>(name);
    return label ? label->text() : QStringLiteral("<missing %1>").arg(name);
}

} // namespace

class TestShowInfo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void gridCells_data();
    void gridCells();
    void dialogFrame();
    void showsTheFileAsItIsNow();
    void timesAfter2038();
    void namesAreNeverMarkup();
    void removedFileShowsZeroSize();
    void longPathKeepsTheSize();
    void longTextsShortenedInTheMiddle_data();
    void longTextsShortenedInTheMiddle();
    void textsCanBeSelectedAndCopied();
    void closeButtonEndsTheDialog();

private:
    // Made in initTestCase() and kept for the whole run, since the tests create their folders in
    // it.
    std::unique_ptr<TestSandbox> sandbox;
    // Whether the zone could be set; tests with written-out local times skip without it.
    bool shanghai = false;
};

void TestShowInfo::initTestCase()
{
    sandbox = std::make_unique<TestSandbox>();
    shanghai = useShanghaiTime();
}

void TestShowInfo::gridCells_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("captionText");
    QTest::addColumn<QString>("value");
    // Each row gives the grid row, the caption's object name and text, and the object name of the
    // value beside it.
    QTest::newRow("name") << 0 << "label" << "文件名：" << "fileNameLab";
    QTest::newRow("size") << 1 << "label_2" << "文件大小：" << "fileSizeLab";
    QTest::newRow("created") << 2 << "label_3" << "创建时间：" << "createTimeLab";
    QTest::newRow("modified") << 3 << "label_4" << "修改时间：" << "editTimeLab";
    QTest::newRow("path") << 4 << "label_5" << "文件路径：" << "filePathLab";
}

// Looks the labels up by grid position and then compares their names, so a label that exists but
// sits in another row fails too.
void TestShowInfo::gridCells()
{
    QFETCH(int, row);
    QFETCH(QString, caption);
    QFETCH(QString, captionText);
    QFETCH(QString, value);
    QWDialogShowInfo dialog(nullptr);
    auto *grid = dialog.findChild<QGridLayout *>("gridLayout");
    QVERIFY(grid);
    QCOMPARE(grid->verticalSpacing(), 20);
    QCOMPARE(grid->contentsMargins(), QMargins(20, 10, 20, 10));

    auto *captionLabel = qobject_cast<QLabel *>(grid->itemAtPosition(row, 0)->widget());
    auto *valueLabel = qobject_cast<QLabel *>(grid->itemAtPosition(row, 1)->widget());
    QVERIFY(captionLabel && valueLabel);
    QCOMPARE(captionLabel->objectName(), caption);
    QCOMPARE(captionLabel->text(), captionText);
    // Equal minimum and maximum width pin the captions at 65 pixels, which keeps the values in one
    // column; the height stays free.
    QCOMPARE(captionLabel->minimumSize(), QSize(65, 0));
    QCOMPARE(captionLabel->maximumSize(), QSize(65, QWIDGETSIZE_MAX));
    QCOMPARE(valueLabel->objectName(), value);
    // No entry has been set, so a placeholder left in the form would show up here.
    QCOMPARE(valueLabel->text(), QString());

    // Only the path has a box of fixed height, 50 pixels; both its labels are aligned to the top
    // so that caption and first line of text stay level.
    if (value == "filePathLab") {
        QCOMPARE(captionLabel->alignment(), Qt::AlignLeft | Qt::AlignTop);
        QCOMPARE(valueLabel->alignment(), Qt::AlignLeft | Qt::AlignTop);
        QCOMPARE(valueLabel->minimumSize(), QSize(0, 50));
        QCOMPARE(valueLabel->maximumSize(), QSize(QWIDGETSIZE_MAX, 50));
        QVERIFY(!valueLabel->wordWrap());
    }
}

void TestShowInfo::dialogFrame()
{
    QWDialogShowInfo dialog(nullptr);
    QCOMPARE(dialog.objectName(), QString("QWDialogShowInfo"));
    QCOMPARE(dialog.windowTitle(), QString("查看文件信息"));
    // The close-button hint alone, as the toolkit completes it for a
    // parentless widget: no dialog type, no other title-bar button.
    QWidget reference;
    reference.setWindowFlags(Qt::WindowCloseButtonHint);
    QCOMPARE(dialog.windowFlags(), reference.windowFlags());
    // Masking out the three other title-bar buttons must leave no flag at all.
    QCOMPARE(dialog.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                                     | Qt::WindowContextHelpButtonHint),
             Qt::WindowFlags());
    QVERIFY(dialog.isWindow());
    // Size, minimum and maximum agree: the dialog cannot be resized.
    QCOMPARE(dialog.size(), QSize(400, 300));
    QCOMPARE(dialog.minimumSize(), QSize(400, 300));
    QCOMPARE(dialog.maximumSize(), QSize(400, 300));
    QVERIFY(!dialog.windowIcon().isNull());

    auto *button = dialog.findChild<QPushButton *>("pushButton");
    QVERIFY(button);
    QCOMPARE(button->text(), QString("关闭"));
    QCOMPARE(button->minimumSize(), QSize(100, 32));
}

// Gives the file a known size and modification time, then sets an entry carrying little but the
// path: what the dialog shows has to come from the disk.
void TestShowInfo::showsTheFileAsItIsNow()
{
    if (!shanghai)
        QSKIP(notShanghaiTime());
    const QString path = sandbox->makeFolder("info") + "/报告 v2.dat";
    QVERIFY(writeFile(path, QByteArray(1536, 'x')));
    {
        // setFileTime() needs an open file, and the block closes it before the dialog reads it.
        // The time is set after the writing, which would otherwise replace it with the current
        // one.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::fromSecsSinceEpoch(1672599845),
                                 QFileDevice::FileModificationTime));
    }
    DupEntry entry;
    entry.path = path;
    entry.mtime = 7; // the row's copy may be stale; the dialog reads the file

    QWDialogShowInfo dialog(nullptr);
    dialog.setEntry(entry);

    QCOMPARE(labelText(dialog, "fileNameLab"), QString("报告 v2.dat"));
    QCOMPARE(labelText(dialog, "fileSizeLab"), QString("1536 B = 1.5 KB"));
    // The row's stale 7 would read 1970-01-01 08:00:07 here.
    QCOMPARE(labelText(dialog, "editTimeLab"), QString("2023-01-02 03:04:05"));
    QCOMPARE(labelText(dialog, "filePathLab"), QDir::toNativeSeparators(path));
    const QString created = labelText(dialog, "createTimeLab");
    // Compared with a fresh reading of the file, which holds whether or not the file system
    // records a creation time.
    QCOMPARE(created, epochSecsToText(timeFormat, fileFacts(path).createTime));
    // wine reports the modification time as the creation time.
    if (QFileInfo(path).birthTime().isValid() && !runsUnderWine()) {
        // Where a creation time is known, it must lie within ten minutes of now, as the file was
        // made by this test. This catches a wrong value that the dialog and fileFacts() would
        // share.
        const QDateTime shown = QDateTime::fromString(created, timeFormat);
        QVERIFY2(qAbs(shown.secsTo(QDateTime::currentDateTime())) < 600, qPrintable(created));
    }
}

void TestShowInfo::timesAfter2038()
{
    if (!shanghai)
        QSKIP(notShanghaiTime());
    const QString path = sandbox->makeFolder("late") + "/late.txt";
    QVERIFY(writeFile(path, "late"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Midnight UTC at the start of 2100, past the 2147483647 seconds a signed 32-bit time can
        // hold.
        QVERIFY(file.setFileTime(QDateTime::fromSecsSinceEpoch(Q_INT64_C(4102444800)),
                                 QFileDevice::FileModificationTime));
    }
    // Checked before the dialog is made, so a failure tells a time lost in reading from one lost
    // in display.
    QCOMPARE(fileFacts(path).editTime, Q_INT64_C(4102444800));
    DupEntry entry;
    entry.path = path;
    QWDialogShowInfo dialog(nullptr);
    dialog.setEntry(entry);
    QCOMPARE(labelText(dialog, "editTimeLab"), QString("2100-01-01 08:00:00"));
}

// Uses names that rich text would change and checks that labels and accessible texts give them
// back character by character.
void TestShowInfo::namesAreNeverMarkup()
{
#ifdef Q_OS_WIN
    // Windows takes no angle brackets in a name: entities, which rich text
    // would turn into them.
    const QString folder = sandbox->makeFolder("markup&lt;i&gt;x");
    const QString path = folder + "/a&lt;b&gt;bold&amp;.txt";
#else
    // The folder carries markup as well, because the path label shows it along with the file name.
    const QString folder = sandbox->makeFolder("markup<i>x");
    const QString path = folder + "/a<b>bold<img src=x>.txt";
#endif
    QVERIFY(writeFile(path, "markup"));
    DupEntry entry;
    entry.path = path;
    QWDialogShowInfo dialog(nullptr);
    dialog.setEntry(entry);
    // The format has to be set to plain text: a QLabel's default guesses from the content and
    // would take such names for rich text.
    for (const char *name : {"fileNameLab", "fileSizeLab", "createTimeLab", "editTimeLab", "filePathLab"}) {
        const auto *label = dialog.findChild<QLabel *>(name);
        QVERIFY2(label, name);
        QVERIFY2(label->textFormat() == Qt::PlainText, name);
    }
    // What a screen reader is given is what the labels show.
    QAccessibleInterface *shownName =
        QAccessible::queryAccessibleInterface(dialog.findChild<QLabel *>("fileNameLab"));
    QAccessibleInterface *shownPath =
        QAccessible::queryAccessibleInterface(dialog.findChild<QLabel *>("filePathLab"));
    QVERIFY(shownName && shownPath);
    // A tag dropped or an entity decoded on the way would make this differ from the name on the
    // disk.
    QCOMPARE(shownName->text(QAccessible::Name), QFileInfo(path).fileName());
    QCOMPARE(shownPath->text(QAccessible::Name), QDir::toNativeSeparators(path));
}

void TestShowInfo::removedFileShowsZeroSize()
{
    const QString path = sandbox->makeFolder("removed") + "/was-here.txt";
    QVERIFY(writeFile(path, "some bytes"));
    // Gone before the dialog exists, so setEntry() has only the path to go by.
    QVERIFY(QFile::remove(path));
    DupEntry entry;
    entry.path = path;

    QWDialogShowInfo dialog(nullptr);
    dialog.setEntry(entry);

    QCOMPARE(labelText(dialog, "fileNameLab"), QString("was-here.txt"));
    QCOMPARE(labelText(dialog, "fileSizeLab"), QString("0 B = 0 KB"));
    QCOMPARE(labelText(dialog, "filePathLab"), QDir::toNativeSeparators(path));
    // No fixed time is expected for a missing file, only that the dialog shows what fileFacts()
    // gives for it.
    const FileFacts facts = fileFacts(path);
    QCOMPARE(labelText(dialog, "createTimeLab"), epochSecsToText(timeFormat, facts.createTime));
    QCOMPARE(labelText(dialog, "editTimeLab"), epochSecsToText(timeFormat, facts.editTime));
}

void TestShowInfo::longPathKeepsTheSize()
{
    DupEntry entry;
    // 279 characters. No such file is created, as only the text's length matters here.
    entry.path = "/" + QString("很长的文件夹名称/").repeated(30) + "file.txt";
    QWDialogShowInfo dialog(nullptr);
    dialog.setEntry(entry);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Asks the layout for its preferred size; a label demanding room for its whole text must not
    // widen the dialog.
    dialog.adjustSize();
    QCOMPARE(dialog.size(), QSize(400, 300));
    auto *pathLabel = dialog.findChild<QLabel *>("filePathLab");
    QCOMPARE(pathLabel->text(), QDir::toNativeSeparators(entry.path));
    QVERIFY(!pathLabel->wordWrap());
    QCOMPARE(pathLabel->height(), 50);
}

void TestShowInfo::longTextsShortenedInTheMiddle_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("shortened");
    // 128 characters, with an ending unlike the repeated part, so that a lost end can be told.
    const QString longName = QString("很长的文件名").repeated(20) + "-end.txt";
    const QString longFolders = "/" + QString("很长的文件夹名称/").repeated(30);
    // Texts that fit are covered too: they must be drawn unchanged.
    QTest::newRow("short name") << "fileNameLab" << "/d/a.txt" << false;
    QTest::newRow("short path") << "filePathLab" << "/d/a.txt" << false;
    QTest::newRow("long name") << "fileNameLab" << "/d/" + longName << true;
    QTest::newRow("long path") << "filePathLab" << longFolders + "tail.txt" << true;
}

// The whole text stays the label's, for the tip, a screen reader and a copy.
void TestShowInfo::longTextsShortenedInTheMiddle()
{
    QFETCH(QString, label);
    QFETCH(QString, path);
    QFETCH(bool, shortened);
    DupEntry entry;
    entry.path = path;
    QWDialogShowInfo dialog(nullptr);
    dialog.setEntry(entry);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Looked up as a WholeTextLabel, since shownText() gives what is drawn while text() gives the
    // whole.
    auto *shown = dialog.findChild<WholeTextLabel *>(label);
    QVERIFY(shown);
    // The name label shows the part after the last slash, a.txt for /d/a.txt; the path label shows
    // the whole path with the platform's separators.
    const QString whole =
        label == "fileNameLab" ? path.section('/', -1) : QDir::toNativeSeparators(path);
    QCOMPARE(shown->text(), whole);
    QCOMPARE(QTextDocumentFragment::fromHtml(shown->toolTip()).toPlainText(), whole);
    QCOMPARE(QAccessible::queryAccessibleInterface(shown)->text(QAccessible::Name), whole);
    const QString drawn = shown->shownText();
    QCOMPARE(drawn != whole, shortened);
    // Measured in the label's own font, so the check holds whatever font the machine uses.
    QVERIFY(shown->fontMetrics().horizontalAdvance(drawn) <= shown->contentsRect().width());
    if (shortened) {
        // Both ends kept: the start of the path and the name with its extension.
        const qsizetype dots = drawn.indexOf(QChar(0x2026));
        // The index is -1 without an ellipsis and 0 if the start was cut away; both fail.
        QVERIFY2(dots > 0, qPrintable(drawn));
        QVERIFY(whole.startsWith(drawn.left(dots)));
        // What follows the single ellipsis character must be the untouched end of the text.
        QVERIFY(whole.endsWith(drawn.mid(dots + 1)));
        QVERIFY(drawn.endsWith(".txt"));
    }
}

void TestShowInfo::textsCanBeSelectedAndCopied()
{
    const QString path = sandbox->makeFolder("copy") + "/" + QString("长名").repeated(40) + ".txt";
    QVERIFY(writeFile(path, QByteArray(1536, 'c')));
    DupEntry entry;
    entry.path = path;
    QWDialogShowInfo dialog(nullptr);
    dialog.setEntry(entry);
    dialog.show();
    // Waits for an active window, not just a visible one, because keyboard focus needs it.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    for (const char *name : {"fileNameLab", "fileSizeLab", "createTimeLab", "editTimeLab", "filePathLab"}) {
        auto *label = dialog.findChild<QLabel *>(name);
        QVERIFY2(label, name);
        // Exactly these two flags: the text can be selected but not edited.
        QCOMPARE(label->textInteractionFlags(),
                 Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // Reached with Tab, copied with the keys.
        QVERIFY2(label->focusPolicy() & Qt::TabFocus, name);
        label->setFocus(Qt::TabFocusReason);
        // Emptied for each label: the created and modified times may read the same, and a copy
        // that did nothing would then pass on the text left by the label before.
        QApplication::clipboard()->clear();
        QTest::keyClick(label, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), label->text());
    }
    // The path label comes last in the list, so its text is still in the clipboard. The loop
    // compares each label only with itself; this ties the copy to the real path.
    QCOMPARE(QApplication::clipboard()->text(), QDir::toNativeSeparators(path));
}

void TestShowInfo::closeButtonEndsTheDialog()
{
    // The handler must be in place before exec(), which does not return until the dialog is
    // closed.
    ModalAnswerer answerer;
    bool pressed = false;
    answerer.setHandler([&pressed](QWidget *modal) {
        pressed = ModalAnswerer::pressButton(modal, "关闭");
    });
    QWDialogShowInfo dialog(nullptr);
    dialog.exec();
    // Shows that the handler found and pressed the button, so the dialog did not end in some other
    // way.
    QVERIFY(pressed);
    // One title in the list: closing brings up no further question.
    QCOMPARE(answerer.seenTitles(), QStringList({"查看文件信息"}));
    QVERIFY(!dialog.isVisible());
}

QTEST_MAIN(TestShowInfo)
#include "tst_showinfo.moc"
