/*
 * Drives QWDialogSetting through its widgets and checks what it shows, what it refuses and what it
 * leaves in the settings file. A test mostly writes the file first, because the dialog reads it
 * when constructed. It then acts on widgets found by object name, and compares the widget states,
 * the bytes of the file or the loaded record. Message boxes open inside the click on OK and block
 * it, so a NoticeAnswerer has to exist before that click to record and close them. The tests share
 * one working folder, and init() clears the settings file between them.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QTranslator>
#include <QVBoxLayout>
#include <QAccessible>
#include <QtTest>
#include <limits>
#include <memory>

#include "appidentity.h"
#include "filesizelimit.h"
#include "modalanswerer.h"
#include "qwdialogsetting.h"
#include "searchsettings.h"
#include "settingsfixtures.h"
#include "specialnodes.h"
#include "testsandbox.h"

namespace {

// Tests compare whole texts with these, so a change of wording in the dialog has to be made here
// too.
const QString noticeTitle = QStringLiteral("温馨提示");
const QString admitMessage = QStringLiteral("指定范围扩展名格式有误");
const QString exclMessage = QStringLiteral("排除范围扩展名格式有误");
const QString saveFailedMessage = QStringLiteral("设置保存失败，请检查文件是否可写");
const QString placeholder = QStringLiteral("多个扩展名用空格隔开，不需要加点号");

// Searches the whole tree under the dialog by name and type, and gives null when either does not
// match. Many callers use the result at once, so a renamed widget has to be renamed in them as
// well.
template <typename T>
T *part(QWidget *dialog, const char *name)
{
    return dialog->findChild<T *>(QLatin1String(name));
}

// The state of the widgets that carry a setting, in a form QCOMPARE can show.
QString widgetState(QWidget *d)
{
    auto on = [](QAbstractButton *b) { return QString::number(b && b->isChecked()); };
    auto group = [](QGroupBox *g) { return QString::number(g && g->isChecked()); };
    auto text = [](QLineEdit *e) { return e ? e->text() : QStringLiteral("<none>"); };
    // The values go into one arg() call rather than a chain, so a text such as %1 inside a field
    // is not taken for a place marker.
    return QStringLiteral("md5=%1 name=%2 all=%3 first=%4 admit=%5 excl=%6 hide=%7 lnk=%8 sub=%9 ")
               .arg(on(part<QRadioButton>(d, "contMd5Rdo")),
                    on(part<QRadioButton>(d, "contNameRdo")),
                    on(part<QRadioButton>(d, "findAllRdo")),
                    on(part<QRadioButton>(d, "findFirstRdo")),
                    group(part<QGroupBox>(d, "admitRangeGrp")),
                    group(part<QGroupBox>(d, "exclRangeGrp")),
                    on(part<QCheckBox>(d, "exclHideChk")), on(part<QCheckBox>(d, "exclLnkChk")),
                    on(part<QCheckBox>(d, "exclSubChk")))
        + QStringLiteral("admitExt=[%1] exclExt=[%2]")
              .arg(text(part<QLineEdit>(d, "admitExtLine")),
                   text(part<QLineEdit>(d, "exclExtLine")));
}

// The size range and the excluded folders as the dialog shows them.
QString rangeState(QWidget *d)
{
    // Joins number and unit as the user sees them, for example "1500 B", so that a wrong unit
    // fails a test as surely as a wrong number.
    auto size = [d](const char *line, const char *unit) {
        auto *l = part<QLineEdit>(d, line);
        auto *u = part<QComboBox>(d, unit);
        return l && u ? l->text() + QLatin1Char(' ') + u->currentText() : QStringLiteral("<none>");
    };
    // Rows are joined in list order, so the order of the folders and an entry listed twice both
    // show up in a comparison.
    QStringList folders;
    if (auto *list = part<QListWidget>(d, "exclFolderList")) {
        for (int row = 0; row < list->count(); ++row)
            folders << list->item(row)->text();
    }
    return QStringLiteral("min=[%1] max=[%2] folders=[%3]")
        .arg(size("sizeMinLine", "sizeMinUnitCmb"), size("sizeMaxLine", "sizeMaxUnitCmb"),
             folders.join(QLatin1Char('|')));
}

// A document with the defaults and these members added.
QByteArray defaultsWith(const QByteArray &members)
{
    // Cuts off the closing brace, adds a comma and the members, and closes the document again.
    // Tests that compare bytes after a save need the members in the order the writer uses, with
    // "folders" before "size".
    QByteArray doc = defaultDocument();
    doc.chop(1);
    return doc + ',' + members + '}';
}

// Records each notice box and answers it; an "information" box offers the
// single button "确定", which is what this presses.
struct NoticeAnswerer
{
    ModalAnswerer answerer;
    // Holds one string for each message box, with the texts of its buttons joined by "|". A box
    // that offered more than the one button would give a longer string.
    QStringList buttonTexts;
    // Runs while the box is still open, before it is answered. The disk full test uses it to lift
    // its limit at that moment.
    std::function<void()> onNotice;

    // The handler holds this, so a NoticeAnswerer has to stay where it was built and must outlive
    // the dialogs it answers.
    NoticeAnswerer()
    {
        answerer.setHandler([this](QWidget *modal) {
            if (onNotice)
                onNotice();
            auto *box = qobject_cast<QMessageBox *>(modal);
            // Some other modal window is closed instead of answered, so that the call which opened
            // it can return. It adds nothing to buttonTexts.
            if (!box) {
                modal->close();
                return;
            }
            QStringList texts;
            for (QAbstractButton *b : box->buttons())
                texts << b->text();
            buttonTexts << texts.join(QLatin1Char('|'));
            // With no button of that text the box is closed anyway. A changed label then shows up
            // as a failed comparison and not as a test that hangs.
            if (!ModalAnswerer::pressButton(box, QStringLiteral("确定")))
                box->close();
        });
    }
    QStringList texts() const { return answerer.seenTexts(); }
};

} // namespace

// Qt Test runs the slots in the order of their declaration and pairs each test with the _data slot
// of the same name. No test builds on what an earlier one saved.
class TestQWDialogSetting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void titleCloseButtonFixedSizeAndIcon();
    void widgetTree_data();
    void widgetTree();
    void layoutsHoldTheirItemsInOrder();
    void textsUseTheDialogsTranslationContext();
    void everyOptionSaysWhatItDoes_data();
    void everyOptionSaysWhatItDoes();

    void openingWithoutFileCreatesItEvenOnCancel();
    void fileIsShown_data();
    void fileIsShown();
    void okSavesWhatTheWidgetsShow();
    void bothListsEnabledSavesAdmitOff();
    void okUntouchedKeepsTheSearch_data();
    void okUntouchedKeepsTheSearch();
    void overlongListIsRefused();

    void extensionField_data();
    void extensionField();
    void invalidTextInUncheckedGroupBlocks_data();
    void invalidTextInUncheckedGroupBlocks();
    void bothFieldsInvalidShowsOnlyTheFirstMessage();
    void extensionGroupsStayExclusive_data();
    void extensionGroupsStayExclusive();

    void cancelLeavesFileUnchanged_data();
    void cancelLeavesFileUnchanged();
    void failedSaveKeepsDialogOpenAndFileUntouched_data();
    void failedSaveKeepsDialogOpenAndFileUntouched();
    void openingLeavesADeviceBehindALink();

    void rangeIsShown_data();
    void rangeIsShown();
    void okUntouchedKeepsTheRange_data();
    void okUntouchedKeepsTheRange();
    void sizeFieldsSaved_data();
    void sizeFieldsSaved();
    void excludeFolderTyped_data();
    void excludeFolderTyped();
    void excludeFolderEdited_data();
    void excludeFolderEdited();
    void excludeFolderListByKeyboard();
    void excludeFolderListThroughAccessibility();
    void browseAddsTheChosenFolder();
    void overlongFolderListIsRefused();
    void newControlsAreNamed_data();
    void newControlsAreNamed();
    void tabOrderFollowsTheLayout();

private:
    // Made in initTestCase() and dropped in cleanupTestCase(), so that it covers the tests and
    // their init() calls.
    std::unique_ptr<TestSandbox> sandbox;
};

void TestQWDialogSetting::initTestCase()
{
    sandbox = std::make_unique<TestSandbox>();
}

// Qt Test calls this before each test function and again before each data row. A dialog opened
// without a file written first therefore starts from the defaults.
void TestQWDialogSetting::init()
{
    removeSettingsFile();
}

void TestQWDialogSetting::cleanupTestCase()
{
    removeSettingsFile();
    sandbox.reset();
}

// Checks the frame of the dialog: title, buttons of the title bar, fixed size and icon.
void TestQWDialogSetting::titleCloseButtonFixedSizeAndIcon()
{
    QWDialogSetting dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("QWDialogSetting"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("查找设置"));

    const Qt::WindowFlags flags = dialog.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));

    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Fixed at its size, which holds every row at its least and fits a
    // 1024x768 screen with room for a title bar and a task bar.
    QCOMPARE(dialog.size(), QSize(450, 650));
    QCOMPARE(dialog.minimumSize(), dialog.size());
    QCOMPARE(dialog.maximumSize(), dialog.size());
    // The least size the layout needs has to fit into the fixed size, or rows would be squeezed or
    // cut off. Whoever adds a row has to keep within 450x650 or change the size along with the
    // numbers here.
    const QSize least = dialog.layout()->totalMinimumSize();
    QVERIFY2(least.width() <= dialog.width() && least.height() <= dialog.height(),
             qPrintable(QStringLiteral("%1x%2").arg(least.width()).arg(least.height())));
    // 768 - 100 leaves 668 pixels, so a height of 650 has 18 to spare.
    QVERIFY(dialog.height() <= 768 - 100);

    // Both images are brought to one pixel format, since images with the same picture but
    // different formats do not compare equal. The icon is asked for at the size of the source
    // image, which avoids scaling.
    const QImage expected =
        QImage(appIdentityValue(QStringLiteral("headIcon"))).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!expected.isNull());
    QVERIFY(!dialog.windowIcon().isNull());
    QCOMPARE(dialog.windowIcon()
                 .pixmap(expected.size())
                 .toImage()
                 .convertToFormat(QImage::Format_ARGB32),
             expected);
}

// The row name is the object name of the widget, and widgetTree() reads it back as the current
// data tag. The meaning of text depends on the class: the title of a group box, the caption of a
// label or button, the placeholder of a line edit, or the items of a combo box joined by "|".
void TestQWDialogSetting::widgetTree_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("minimumSize");

    // A widget that was given no minimum size reports 0x0.
    const QSize none(0, 0);
    auto row = [](const char *name, const char *cls, const char *parent, const char *text,
                  QSize min) {
        // The captions are Chinese and need fromUtf8(); class and object names are plain ASCII,
        // for which fromLatin1() is enough.
        QTest::newRow(name) << QString::fromLatin1(cls) << QString::fromLatin1(parent)
                            << QString::fromUtf8(text) << min;
    };
    row("groupBox", "QGroupBox", "QWDialogSetting", "对比方式", none);
    row("contMd5Rdo", "QRadioButton", "groupBox", "MD5", none);
    row("contNameRdo", "QRadioButton", "groupBox", "文件名", none);
    row("groupBox_5", "QGroupBox", "QWDialogSetting", "对比深度", none);
    row("findAllRdo", "QRadioButton", "groupBox_5", "全部", none);
    row("findFirstRdo", "QRadioButton", "groupBox_5", "首个", none);
    row("admitRangeGrp", "QGroupBox", "QWDialogSetting", "指定范围", none);
    row("label", "QLabel", "admitRangeGrp", "只查找这些扩展名的文件：", none);
    row("admitExtLine", "QLineEdit", "admitRangeGrp", "多个扩展名用空格隔开，不需要加点号",
        QSize(0, 26));
    row("exclRangeGrp", "QGroupBox", "QWDialogSetting", "排除范围", none);
    row("label_2", "QLabel", "exclRangeGrp", "不查找这些扩展名的文件：", none);
    row("exclExtLine", "QLineEdit", "exclRangeGrp", "多个扩展名用空格隔开，不需要加点号",
        QSize(0, 26));
    row("groupBox_4", "QGroupBox", "QWDialogSetting", "排除类型", none);
    row("label_3", "QLabel", "groupBox_4", "不查找这些类型：", none);
    row("exclHideChk", "QCheckBox", "groupBox_4", "隐藏文件", none);
    row("exclLnkChk", "QCheckBox", "groupBox_4", "快捷方式", none);
    row("exclSubChk", "QCheckBox", "groupBox_4", "子文件夹", none);
    row("groupBox_6", "QGroupBox", "QWDialogSetting", "文件大小", none);
    row("label_4", "QLabel", "groupBox_6", "忽略小于", none);
    row("sizeMinLine", "QLineEdit", "groupBox_6", "0 表示不限", QSize(0, 26));
    row("sizeMinUnitCmb", "QComboBox", "groupBox_6", "B|KB|MB|GB", none);
    row("label_5", "QLabel", "groupBox_6", "的文件", none);
    row("label_6", "QLabel", "groupBox_6", "忽略大于", none);
    row("sizeMaxLine", "QLineEdit", "groupBox_6", "0 表示不限", QSize(0, 26));
    row("sizeMaxUnitCmb", "QComboBox", "groupBox_6", "B|KB|MB|GB", none);
    row("label_7", "QLabel", "groupBox_6", "的文件", none);
    row("groupBox_7", "QGroupBox", "QWDialogSetting", "排除文件夹", none);
    row("exclFolderLine", "QLineEdit", "groupBox_7", "文件夹名、通配符或完整路径", QSize(0, 26));
    row("exclFolderAddBtn", "QPushButton", "groupBox_7", "添加", none);
    row("exclFolderBrowseBtn", "QPushButton", "groupBox_7", "选择文件夹…", none);
    row("exclFolderList", "QListWidget", "groupBox_7", "", QSize(0, 110));
    row("exclFolderRemoveBtn", "QPushButton", "groupBox_7", "删除", none);
    row("okBtn", "QPushButton", "QWDialogSetting", "确定", QSize(100, 32));
    row("noBtn", "QPushButton", "QWDialogSetting", "取消", QSize(100, 32));
}

void TestQWDialogSetting::widgetTree()
{
    QFETCH(QString, className);
    QFETCH(QString, parentName);
    QFETCH(QString, text);
    QFETCH(QSize, minimumSize);

    QWDialogSetting dialog;
    QWidget *w = dialog.findChild<QWidget *>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(w);
    // This compares the exact class. A subclass of QPushButton would pass a qobject_cast but fails
    // here.
    QCOMPARE(QString::fromLatin1(w->metaObject()->className()), className);
    QVERIFY(w->parentWidget());
    QCOMPARE(w->parentWidget()->objectName(), parentName);
    QCOMPARE(w->minimumSize(), minimumSize);

    // QAbstractButton covers the radio buttons, check boxes and push buttons in one branch. The
    // list widget matches no branch, so its row checks class, parent and minimum size only.
    if (auto *g = qobject_cast<QGroupBox *>(w)) {
        QCOMPARE(g->title(), text);
        // Only the two extension groups can be switched on and off by their titles. The other
        // groups are plain frames.
        const bool checkable = g->objectName() == QLatin1String("admitRangeGrp")
            || g->objectName() == QLatin1String("exclRangeGrp");
        QCOMPARE(g->isCheckable(), checkable);
    } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
        QCOMPARE(b->text(), text);
    } else if (auto *l = qobject_cast<QLabel *>(w)) {
        QCOMPARE(l->text(), text);
    } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
        QCOMPARE(e->placeholderText(), text);
    } else if (auto *c = qobject_cast<QComboBox *>(w)) {
        QStringList items;
        for (int i = 0; i < c->count(); ++i)
            items << c->itemText(i);
        QCOMPARE(items.join(QLatin1Char('|')), text);
    }
}

// Compares the names found in each layout with the expected order. A widget that has the right
// parent but sits in the wrong place passes widgetTree() and fails here.
void TestQWDialogSetting::layoutsHoldTheirItemsInOrder()
{
    QWDialogSetting dialog;
    auto *top = qobject_cast<QVBoxLayout *>(dialog.layout());
    QVERIFY(top);
    QCOMPARE(top->objectName(), QStringLiteral("verticalLayout"));

    // A layout item is a widget, a nested layout or a spacer. Spacers have no name, so they appear
    // as "spacer", and a nested layout is given by its own name without going into it.
    auto itemName = [](QLayoutItem *item) -> QString {
        if (QWidget *w = item->widget())
            return w->objectName();
        if (QLayout *l = item->layout())
            return l->objectName();
        return item->spacerItem() ? QStringLiteral("spacer") : QStringLiteral("?");
    };
    auto names = [&](QLayout *layout) {
        QStringList list;
        for (int i = 0; i < layout->count(); ++i)
            list << itemName(layout->itemAt(i));
        return list;
    };

    QCOMPARE(names(top),
             (QStringList{"horizontalLayout_3", "admitRangeGrp", "exclRangeGrp", "groupBox_4",
                          "groupBox_6", "groupBox_7", "horizontalLayout_4"}));
    auto *row3 = dialog.findChild<QHBoxLayout *>(QStringLiteral("horizontalLayout_3"));
    QVERIFY(row3);
    QCOMPARE(names(row3), (QStringList{"groupBox", "groupBox_5"}));

    const QList<std::pair<const char *, QStringList>> groups = {
        {"groupBox", {"contMd5Rdo", "contNameRdo"}},
        {"groupBox_5", {"findAllRdo", "findFirstRdo"}},
        {"admitRangeGrp", {"label", "admitExtLine"}},
        {"exclRangeGrp", {"label_2", "exclExtLine"}},
        {"groupBox_4", {"label_3", "exclHideChk", "exclLnkChk", "exclSubChk"}},
    };
    // These groups are single rows in a QHBoxLayout, so one list of names describes each
    // completely.
    for (const auto &g : groups) {
        QWidget *box = part<QGroupBox>(&dialog, g.first);
        QVERIFY(box && qobject_cast<QHBoxLayout *>(box->layout()));
        QCOMPARE(names(box->layout()), g.second);
    }

    // The new groups are grids: what sits in each cell, by row.
    auto gridRows = [&](const char *boxName) {
        QStringList rows;
        auto *grid = qobject_cast<QGridLayout *>(part<QGroupBox>(&dialog, boxName)->layout());
        // A box without a grid gives no rows, and the comparison fails with a readable message.
        if (!grid)
            return rows;
        for (int r = 0; r < grid->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < grid->columnCount(); ++c) {
                // itemAtPosition() returns the same item for each cell it spans. exclFolderList
                // covers three rows of the first column, so its name appears in three of the
                // expected rows. An empty cell gives "-".
                QLayoutItem *item = grid->itemAtPosition(r, c);
                cells << (item ? itemName(item) : QStringLiteral("-"));
            }
            rows << cells.join(QLatin1Char(' '));
        }
        return rows;
    };
    QCOMPARE(gridRows("groupBox_6"),
             (QStringList{"label_4 sizeMinLine sizeMinUnitCmb label_5 spacer",
                          "label_6 sizeMaxLine sizeMaxUnitCmb label_7 spacer"}));
    QCOMPARE(gridRows("groupBox_7"),
             (QStringList{"exclFolderLine exclFolderAddBtn", "exclFolderList exclFolderBrowseBtn",
                          "exclFolderList exclFolderRemoveBtn", "exclFolderList spacer"}));

    auto *buttons = dialog.findChild<QHBoxLayout *>(QStringLiteral("horizontalLayout_4"));
    QVERIFY(buttons);
    QCOMPARE(names(buttons), (QStringList{"spacer", "okBtn", "spacer", "noBtn", "spacer"}));
    // Three equal expanding spacers, before, between and after the buttons, share the free width
    // and so keep OK and Cancel evenly spread. The buttons sit at the odd positions 1 and 3.
    for (int i : {0, 2, 4}) {
        QSpacerItem *spacer = buttons->itemAt(i)->spacerItem();
        QCOMPARE(spacer->sizeHint(), QSize(40, 20));
        QCOMPARE(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(spacer->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
    }
}

namespace {
// Puts angle brackets round each text that is looked up in the context "QWDialogSetting". A text
// that is not translated, or is looked up in another context, stays without them. The null string
// returned for other contexts tells Qt that this translator has nothing to offer.
class MarkingTranslator : public QTranslator
{
public:
    // A QTranslator that has loaded no file counts as empty, and installTranslator() returns false
    // for an empty one. The test checks that result.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "QWDialogSetting") == 0)
            return QStringLiteral("<%1>").arg(QString::fromUtf8(sourceText));
        return QString();
    }
};
} // namespace

void TestQWDialogSetting::everyOptionSaysWhatItDoes_data()
{
    QTest::addColumn<QString>("option");
    // Only a fragment is compared, so the rest of a tip can be reworded without touching the
    // table.
    QTest::addColumn<QString>("says"); // a part of its tip
    QTest::newRow("md5") << "contMd5Rdo"
                         << "内容";
    QTest::newRow("name") << "contNameRdo"
                          << "文件名相同";
    QTest::newRow("all") << "findAllRdo"
                         << "所有副本";
    QTest::newRow("first") << "findFirstRdo"
                           << "第一个副本";
    QTest::newRow("admit") << "admitRangeGrp"
                           << "与“排除范围”互斥";
    QTest::newRow("admit list") << "admitExtLine"
                                << "空格分隔";
    QTest::newRow("exclude") << "exclRangeGrp"
                             << "与“指定范围”互斥";
    QTest::newRow("exclude list") << "exclExtLine"
                                  << "空格分隔";
    QTest::newRow("hidden") << "exclHideChk"
                            << "隐藏";
    QTest::newRow("shortcuts") << "exclLnkChk"
                               << ".lnk";
    QTest::newRow("sub-folders") << "exclSubChk"
                                 << "子文件夹";
    QTest::newRow("smallest size") << "sizeMinLine"
                                   << "0 表示不限";
    QTest::newRow("largest size") << "sizeMaxLine"
                                  << "0 表示不限";
    QTest::newRow("smallest size's unit") << "sizeMinUnitCmb"
                                          << "1024";
    QTest::newRow("largest size's unit") << "sizeMaxUnitCmb"
                                         << "1024";
    QTest::newRow("excluded folders") << "groupBox_7"
                                      << "本身总会查找";
    QTest::newRow("excluded folder list") << "exclFolderList"
                                          << "通配符";
    QTest::newRow("excluded folder field") << "exclFolderLine"
                                           << "* 代表任意多个字符";
    QTest::newRow("add an excluded folder") << "exclFolderAddBtn"
                                            << "加入列表";
    QTest::newRow("choose an excluded folder") << "exclFolderBrowseBtn"
                                               << "完整路径";
    QTest::newRow("remove excluded folders") << "exclFolderRemoveBtn"
                                             << "Delete";
}

// The tip also reaches a screen reader, as the option's description.
void TestQWDialogSetting::everyOptionSaysWhatItDoes()
{
    QFETCH(QString, option);
    QFETCH(QString, says);
    QWDialogSetting dialog;
    auto *widget = dialog.findChild<QWidget *>(option);
    QVERIFY(widget);
    QVERIFY2(widget->toolTip().contains(says), qPrintable(widget->toolTip()));
    // Qt uses the tool tip as the description when a widget has none of its own. A separate
    // description that says something else would fail here.
    QCOMPARE(QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Description),
             widget->toolTip());
}

void TestQWDialogSetting::textsUseTheDialogsTranslationContext()
{
    // The translator is needed only while the dialog is constructed, as that is when its texts are
    // looked up. It is removed straight afterwards so that it does not mark the texts of later
    // tests. A button, a group title and a label are checked as samples.
    MarkingTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    QWDialogSetting dialog;
    QCoreApplication::removeTranslator(&translator);

    QCOMPARE(part<QPushButton>(&dialog, "okBtn")->text(), QStringLiteral("<确定>"));
    QCOMPARE(part<QGroupBox>(&dialog, "groupBox_4")->title(), QStringLiteral("<排除类型>"));
    QCOMPARE(part<QLabel>(&dialog, "label")->text(), QStringLiteral("<只查找这些扩展名的文件：>"));
}

void TestQWDialogSetting::openingWithoutFileCreatesItEvenOnCancel()
{
    QVERIFY(!QFileInfo::exists(searchSettingsFileName()));
    QString shown;
    QStringList placeholders;
    ModalAnswerer answerer;
    // exec() blocks until the dialog closes, so its widgets are read from this handler, which runs
    // inside the dialog's event loop. It has to end by pressing Cancel, or exec() would not
    // return.
    answerer.setHandler([&](QWidget *modal) {
        shown = widgetState(modal);
        placeholders << part<QLineEdit>(modal, "admitExtLine")->placeholderText()
                     << part<QLineEdit>(modal, "exclExtLine")->placeholderText();
        QVERIFY(ModalAnswerer::pressButton(modal, QStringLiteral("取消")));
    });

    {
        QWDialogSetting dialog;
        // The constructor has already written the defaults at this point, before the dialog is
        // shown.
        QCOMPARE(settingsFileBytes(), defaultDocument());
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    }

    QCOMPARE(shown,
             QStringLiteral("md5=1 name=0 all=1 first=0 admit=0 excl=1 hide=1 lnk=1 sub=0 "
                            "admitExt=[] exclExt=[]"));
    QCOMPARE(placeholders, QStringList(2, placeholder));
    // The dialog has been destroyed by now, so a write made on closing or on destruction would
    // show up here too.
    QCOMPARE(settingsFileBytes(), defaultDocument());
}

// The rows show the reading rules through the widgets. In a readable document an option left out
// counts as false or empty, but for the comparison and the depth. An unreadable document gives the
// full defaults, in which excl, hide and lnk are 1.
void TestQWDialogSetting::fileIsShown_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("state");

    // Neither comparison nor depth: the defaults of those, as the search
    // reads them; neither extension list: no group checked.
    QTest::newRow("every option false")
        << searchSettingsToJson(allOffSettings()).toUtf8()
        << "md5=1 name=0 all=1 first=0 admit=0 excl=0 hide=0 lnk=0 sub=0 admitExt=[] exclExt=[]";
    // Conflicts settled: with md5 and name both true md5 wins, with neither depth chosen it is
    // "all", and with both lists enabled exclude wins. The admit text "jpg" is kept although its
    // group is off. The two blanks in "tmp  bak" are kept as well.
    QTest::newRow("both extension lists enabled")
        << QByteArray("{\"admit\":{\"enable\":true,\"ext\":\"jpg\"},\"contrast\":{\"md5\":true,"
                      "\"name\":true},"
                      "\"depth\":{\"all\":false,\"first\":false},"
                      "\"exclude\":{\"enable\":true,\"ext\":\"tmp  "
                      "bak\",\"hide\":false,\"lnk\":true,\"sub\":true}}")
        << "md5=1 name=0 all=1 first=0 admit=0 excl=1 hide=0 lnk=1 sub=1 admitExt=[jpg] "
           "exclExt=[tmp  bak]";
    // Shows that the second choice of a pair is respected when it stands alone. The whole
    // "exclude" member is missing, so its options read as off and not as their defaults.
    QTest::newRow("second of each pair set, first not")
        << QByteArray("{\"contrast\":{\"name\":true},\"depth\":{\"first\":true},\"admit\":{"
                      "\"enable\":true}}")
        << "md5=0 name=1 all=0 first=1 admit=1 excl=0 hide=0 lnk=0 sub=0 admitExt=[] exclExt=[]";
    // A damaged file: the defaults, which the search uses too.
    QTest::newRow("not JSON")
        << QByteArrayLiteral("\x00\xff"
                             "not json")
        << "md5=1 name=0 all=1 first=0 admit=0 excl=1 hide=1 lnk=1 sub=0 admitExt=[] exclExt=[]";
    QTest::newRow("non-ASCII lists kept as stored")
        << QByteArray("{\"admit\":{\"ext\":\"图片 "
                      "\\\"q\\\"\"},\"exclude\":{\"enable\":true,\"ext\":\" a\\tb \"}}")
        << "md5=1 name=0 all=1 first=0 admit=0 excl=1 hide=0 lnk=0 sub=0 admitExt=[图片 \"q\"] "
           "exclExt=[ a\tb ]";
}

void TestQWDialogSetting::fileIsShown()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, state);

    QVERIFY(writeFile(searchSettingsFileName(), content));
    QWDialogSetting dialog;
    QCOMPARE(widgetState(&dialog), state);
    // Opening an existing file must not rewrite it.
    QCOMPARE(settingsFileBytes(), content);
    // Only the field of an active group can be edited.
    QCOMPARE(part<QLineEdit>(&dialog, "admitExtLine")->isEnabled(),
             part<QGroupBox>(&dialog, "admitRangeGrp")->isChecked());
    QCOMPARE(part<QLineEdit>(&dialog, "exclExtLine")->isEnabled(),
             part<QGroupBox>(&dialog, "exclRangeGrp")->isChecked());
}

void TestQWDialogSetting::okSavesWhatTheWidgetsShow()
{
    NoticeAnswerer notices;
    {
        QWDialogSetting dialog;
        dialog.show();
        part<QRadioButton>(&dialog, "contNameRdo")->click();
        part<QRadioButton>(&dialog, "findFirstRdo")->click();
        // The exclude group is on by default. Space turns it off, and the dialog then turns the
        // admit group on by itself, which is why admitEnable is expected to be true without a
        // click on that group.
        QTest::keyClick(part<QGroupBox>(&dialog, "exclRangeGrp"), Qt::Key_Space);
        part<QLineEdit>(&dialog, "admitExtLine")->setText(QStringLiteral(" JPG  png mp4 "));
        // By default exclHideChk is on and exclSubChk is off, so one click takes an option away
        // and the other adds one. exclLnkChk is left alone and must keep its default.
        part<QCheckBox>(&dialog, "exclHideChk")->click();
        part<QCheckBox>(&dialog, "exclSubChk")->click();
        // The exclude group is off by now and its field disabled, yet its text has to be saved.
        // The user finds the list again when switching back.
        part<QLineEdit>(&dialog, "exclExtLine")->setText(QStringLiteral("tmp"));
        part<QPushButton>(&dialog, "okBtn")->click();
        QCOMPARE(notices.texts(), QStringList());
        QVERIFY(!dialog.isVisible());
    }

    SearchSettings expected;
    expected.contrastMd5 = false;
    expected.contrastName = true;
    expected.depthAll = false;
    expected.depthFirst = true;
    expected.admitEnable = true;
    // The leading, doubled and trailing blanks are expected back just as typed: the text is
    // checked but not tidied.
    expected.admitExt = QStringLiteral(" JPG  png mp4 ");
    expected.excludeEnable = false;
    expected.excludeHide = false;
    expected.excludeLnk = true;
    expected.excludeSub = true;
    expected.excludeExt = QStringLiteral("tmp");
    QCOMPARE(loadSearchSettings(), expected);
    // Besides the loaded values, the bytes must be those of searchSettingsToJson(), so the dialog
    // has no format of its own.
    QCOMPARE(settingsFileBytes(), searchSettingsToJson(expected).toUtf8());

    // A second dialog closes the circle from widgets to file and back to widgets.
    QWDialogSetting reopened;
    QCOMPARE(widgetState(&reopened),
             QStringLiteral("md5=0 name=1 all=0 first=1 admit=1 excl=0 hide=0 lnk=1 sub=1 "
                            "admitExt=[ JPG  png mp4 ] exclExt=[tmp]"));
}

// The file enables both lists, which the dialog cannot show. Exclude wins on loading, and OK
// writes that choice down: admit is off in the file, while both texts stay.
void TestQWDialogSetting::bothListsEnabledSavesAdmitOff()
{
    QVERIFY(writeFile(searchSettingsFileName(),
                      "{\"admit\":{\"enable\":true,\"ext\":\"jpg\"},\"exclude\":{\"enable\":true,"
                      "\"ext\":\"png\"}}"));
    NoticeAnswerer notices;
    QWDialogSetting dialog;
    dialog.show();
    part<QPushButton>(&dialog, "okBtn")->click();
    QCOMPARE(notices.texts(), QStringList());

    const SearchSettings saved = loadSearchSettings();
    QCOMPARE(saved.admitEnable, false);
    QCOMPARE(saved.excludeEnable, true);
    QCOMPARE(saved.admitExt, QStringLiteral("jpg"));
    QCOMPARE(saved.excludeExt, QStringLiteral("png"));
}

void TestQWDialogSetting::okUntouchedKeepsTheSearch_data()
{
    QTest::addColumn<QByteArray>("content");
    // True where a notice about the file is expected on opening.
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<QString>("state");
    const QString defaults = QStringLiteral(
        "md5=1 name=0 all=1 first=0 admit=0 excl=1 hide=1 lnk=1 sub=0 admitExt=[] exclExt=[]");

    QTest::newRow("cut in the middle")
        << QByteArray("{\"contrast\":{\"md5\":tr") << true << defaults;
    // Valid JSON, yet it counts as damaged because it is spread over several lines. Its choices of
    // name and first are therefore ignored, and the defaults are shown.
    QTest::newRow("pretty-printed over several lines")
        << QByteArray("{\n    \"contrast\": {\"md5\": false, \"name\": true},\n"
                      "    \"depth\": {\"all\": false, \"first\": true}\n}\n")
        << true << defaults;
    // The blanks alone fill the limit, so the document behind them carries the line past it. If it
    // were read after all, the state would have name=1.
    QTest::newRow("a line past the limit")
        << QByteArray(settingsLineLimit, ' ') + "{\"contrast\":{\"name\":true}}" << true
        << defaults;
    QTest::newRow("empty file") << QByteArray() << true << defaults;
    // The document is sound, so no notice is expected. Only the missing choices of comparison and
    // depth are filled in, and lnk, which is left out, stays 0.
    QTest::newRow("neither comparison nor depth chosen")
        << QByteArray("{\"contrast\":{\"md5\":false},\"exclude\":{\"enable\":true,\"hide\":true}}")
        << false
        << "md5=1 name=0 all=1 first=0 admit=0 excl=1 hide=1 lnk=0 sub=0 admitExt=[] exclExt=[]";
    QTest::newRow("neither extension list enabled, an admit list written")
        << QByteArray("{\"admit\":{\"enable\":false,\"ext\":\"jpg\"},\"contrast\":{\"name\":true},"
                      "\"depth\":{\"first\":true},\"exclude\":{\"enable\":false,\"lnk\":true}}")
        << false
        << "md5=0 name=1 all=0 first=1 admit=0 excl=0 hide=0 lnk=1 sub=0 admitExt=[jpg] exclExt=[]";
    QTest::newRow("the default document") << defaultDocument() << false << defaults;
}

// The dialog shows what the search uses, a damaged file is named, and OK
// pressed without a change leaves the search as it was.
void TestQWDialogSetting::okUntouchedKeepsTheSearch()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, damaged);
    QFETCH(QString, state);
    QVERIFY(writeFile(searchSettingsFileName(), content));
    // Read before the dialog exists, so this is what a search would have used. The record saved by
    // OK is compared with it at the end.
    const SearchSettings searched = loadSearchSettings();

    NoticeAnswerer notices;
    QWDialogSetting dialog;
    QCOMPARE(widgetState(&dialog), state);
    dialog.show();
    if (damaged) {
        // The notice does not have to be up when show() returns, so the test runs the event loop
        // until it has been seen. The answerer closes it, and the dialog must remain.
        QTRY_COMPARE_WITH_TIMEOUT(notices.texts(),
                                  QStringList{QWDialogSetting::damagedSettingsNotice}, 30000);
        QVERIFY(
            QWDialogSetting::damagedSettingsNotice.startsWith(QStringLiteral("设置文件已损坏")));
        QCOMPARE(notices.answerer.seenTitles(), QStringList{noticeTitle});
        QVERIFY(dialog.isVisible());
    } else {
        // That a notice stays away can only be seen by giving it time to come, here 50 ms of
        // running the event loop.
        QTest::qWait(50);
        QCOMPARE(notices.texts(), QStringList());
    }
    // Opening, and the notice, leave the file alone.
    QCOMPARE(settingsFileBytes(), content);
    QCOMPARE(widgetState(&dialog), state);

    part<QPushButton>(&dialog, "okBtn")->click();
    QVERIFY(!dialog.isVisible());
    // For a damaged file this shows the repair. OK replaces it with a sound document that holds
    // the defaults the search was using already.
    const SettingsReading saved = readSearchSettings();
    QVERIFY(!saved.damaged);
    QCOMPARE(saved.settings, searched);
    // OK itself must add no notice: one for a damaged file, shown on opening, and none otherwise.
    QCOMPARE(notices.texts().size(), damaged ? 1 : 0);
}

// A document the reader would take for a damaged file is never written.
void TestQWDialogSetting::overlongListIsRefused()
{
    // Puts a known document in place, so the last comparison can show that OK did not write.
    QVERIFY(saveSearchSettings(SearchSettings()));
    NoticeAnswerer notices;
    QWDialogSetting dialog;
    dialog.show();
    // Each field holds up to 32,767 characters: both full pass the limit.
    const QString full(32767, QLatin1Char('x'));
    part<QLineEdit>(&dialog, "admitExtLine")->setText(full);
    part<QLineEdit>(&dialog, "exclExtLine")->setText(full);
    // Makes sure that the field took the whole text. A shorter maximum length would cut it, and
    // the two lists might then no longer pass the limit with their 65,534 characters.
    QCOMPARE(part<QLineEdit>(&dialog, "exclExtLine")->text(), full);
    part<QPushButton>(&dialog, "okBtn")->click();
    QCOMPARE(notices.texts(), QStringList{QStringLiteral("扩展名列表过长，设置未保存")});
    QVERIFY(dialog.isVisible());
    QCOMPARE(settingsFileBytes(), defaultDocument());
}

// Twelve texts are tried in both fields, which makes 24 rows. Letters, digits, "-" and "_" are
// accepted, with plain spaces as separators, and so are an empty or blank text. Dots, commas,
// semicolons, stars, tabs, the wide space U+3000 and Chinese characters are refused.
void TestQWDialogSetting::extensionField_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    const QList<std::pair<QString, bool>> cases = {
        {QStringLiteral("jpg png  mp4"), true},  {QStringLiteral("tar-gz my_ext"), true},
        {QStringLiteral("JPG Mp3 7z"), true},    {QString(), true},
        {QStringLiteral("   "), true},           {QStringLiteral(".jpg"), false},
        {QStringLiteral("jpg,png"), false},      {QStringLiteral("jpg;png"), false},
        {QStringLiteral("jpg 图片"), false},     {QStringLiteral("jpg\tpng"), false},
        {QStringLiteral("jpg\u3000png"), false}, {QStringLiteral("*.jpg"), false},
    };
    for (const char *field : {"admitExtLine", "exclExtLine"}) {
        for (const auto &c : cases) {
            // The tag joins field and text, as in "admitExtLine [jpg,png]", so a failing row names
            // both.
            QTest::addRow("%s [%s]", field, c.first.toUtf8().constData())
                << QString::fromLatin1(field) << c.first << c.second;
        }
    }
}

void TestQWDialogSetting::extensionField()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, valid);

    QVERIFY(saveSearchSettings(SearchSettings()));
    NoticeAnswerer notices;
    QWDialogSetting dialog;
    dialog.show();
    auto *line = dialog.findChild<QLineEdit *>(field);
    QVERIFY(line);
    // setText() works on a disabled field too. The admit group is off by default, so the
    // admitExtLine rows test a list that is not in use.
    line->setText(text);
    part<QPushButton>(&dialog, "okBtn")->click();

    if (valid) {
        QCOMPARE(notices.texts(), QStringList());
        QVERIFY(!dialog.isVisible());
        const SearchSettings saved = loadSearchSettings();
        // An accepted text is saved exactly as it was entered, including several blanks in a row
        // or blanks alone.
        QCOMPARE(field == QLatin1String("admitExtLine") ? saved.admitExt : saved.excludeExt, text);
    } else {
        const QString message = field == QLatin1String("admitExtLine") ? admitMessage : exclMessage;
        QCOMPARE(notices.texts(), QStringList{message});
        QCOMPARE(notices.answerer.seenTitles(), QStringList{noticeTitle});
        QCOMPARE(notices.buttonTexts, QStringList{QStringLiteral("确定")});
        QVERIFY(dialog.isVisible());
        // After a refusal the text has to stay in the field, where the user can correct it, and
        // the file must still hold the defaults.
        QCOMPARE(line->text(), text);
        QCOMPARE(settingsFileBytes(), defaultDocument());
    }
}

void TestQWDialogSetting::invalidTextInUncheckedGroupBlocks_data()
{
    QTest::addColumn<QString>("activeGroup");
    QTest::addColumn<QString>("badField");
    QTest::addColumn<QString>("message");
    QTest::newRow("admit list while excluding") << "exclRangeGrp"
                                                << "admitExtLine" << admitMessage;
    QTest::newRow("exclude list while admitting") << "admitRangeGrp"
                                                  << "exclExtLine" << exclMessage;
}

void TestQWDialogSetting::invalidTextInUncheckedGroupBlocks()
{
    QFETCH(QString, activeGroup);
    QFETCH(QString, badField);
    QFETCH(QString, message);

    SearchSettings start;
    start.excludeEnable = activeGroup == QLatin1String("exclRangeGrp");
    start.admitEnable = !start.excludeEnable;
    // Both lists start out invalid, and the one in the active group is mended below. The notice
    // can then only be about the list of the group that is off.
    start.admitExt = start.excludeExt = QStringLiteral("jpg,png");
    QVERIFY(saveSearchSettings(start));
    const QByteArray before = settingsFileBytes();

    NoticeAnswerer notices;
    QWDialogSetting dialog;
    dialog.show();
    // Picks the field that is not badField, which is the one the active group holds.
    auto *good = part<QLineEdit>(
        &dialog, badField == QLatin1String("admitExtLine") ? "exclExtLine" : "admitExtLine");
    good->setText(QStringLiteral("jpg png"));
    // The row makes sense only if the bad field is the disabled one, so this is checked before OK
    // is pressed.
    QVERIFY(!dialog.findChild<QLineEdit *>(badField)->isEnabled());
    part<QPushButton>(&dialog, "okBtn")->click();

    QCOMPARE(notices.texts(), QStringList{message});
    QVERIFY(dialog.isVisible());
    QCOMPARE(settingsFileBytes(), before);
}

// One press of OK gives one notice. The admit list is checked first, and its error ends the
// attempt before the exclude list is reported.
void TestQWDialogSetting::bothFieldsInvalidShowsOnlyTheFirstMessage()
{
    NoticeAnswerer notices;
    QWDialogSetting dialog;
    // Read after the dialog is built, because opening it has just created the file. Read earlier,
    // this would be a null array.
    const QByteArray before = settingsFileBytes();
    dialog.show();
    part<QLineEdit>(&dialog, "admitExtLine")->setText(QStringLiteral(".jpg"));
    part<QLineEdit>(&dialog, "exclExtLine")->setText(QStringLiteral("a;b"));
    part<QPushButton>(&dialog, "okBtn")->click();

    QCOMPARE(notices.texts(), QStringList{admitMessage});
    QVERIFY(dialog.isVisible());
    QCOMPARE(settingsFileBytes(), before);
}

// The rows start from the defaults, exclude on and admit off. Turning one group off turns the
// other on, so pressing exclude twice ends where it began, with admitChecked false.
void TestQWDialogSetting::extensionGroupsStayExclusive_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<bool>("admitChecked");

    QTest::newRow("uncheck exclude") << QStringList{"exclRangeGrp"} << true;
    QTest::newRow("uncheck then check exclude")
        << QStringList{"exclRangeGrp", "exclRangeGrp"} << false;
    QTest::newRow("check admit") << QStringList{"admitRangeGrp"} << true;
    QTest::newRow("check then uncheck admit")
        << QStringList{"admitRangeGrp", "admitRangeGrp"} << false;
    QTest::newRow("check admit, then exclude")
        << QStringList{"admitRangeGrp", "exclRangeGrp"} << false;
}

void TestQWDialogSetting::extensionGroupsStayExclusive()
{
    QFETCH(QStringList, clicks);
    QFETCH(bool, admitChecked);

    QWDialogSetting dialog;
    dialog.show();
    auto *admit = part<QGroupBox>(&dialog, "admitRangeGrp");
    auto *excl = part<QGroupBox>(&dialog, "exclRangeGrp");
    for (const QString &name : clicks) {
        // Space on a checkable group box toggles its title check box as a
        // mouse click does, emitting clicked(bool).
        QTest::keyClick(dialog.findChild<QGroupBox *>(name), Qt::Key_Space);
        // Tested after each key press, so a step that leaves both groups on, or both off, fails
        // even when the end state is right. Both off can come from a file, as fileIsShown() has
        // it, but not from these presses.
        QVERIFY(admit->isChecked() != excl->isChecked());
    }
    QCOMPARE(admit->isChecked(), admitChecked);
    QCOMPARE(excl->isChecked(), !admitChecked);
    // The field of a group follows its check mark, so exactly one of the two lists can be edited.
    QCOMPARE(part<QLineEdit>(&dialog, "admitExtLine")->isEnabled(), admitChecked);
    QCOMPARE(part<QLineEdit>(&dialog, "exclExtLine")->isEnabled(), !admitChecked);
}

void TestQWDialogSetting::cancelLeavesFileUnchanged_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("cancel button") << "button";
    QTest::newRow("Escape key") << "escape";
    QTest::newRow("title bar close") << "close";
}

void TestQWDialogSetting::cancelLeavesFileUnchanged()
{
    QFETCH(QString, how);

    SearchSettings saved = allOffSettings();
    saved.contrastName = true;
    saved.excludeEnable = true;
    saved.excludeExt = QStringLiteral("tmp");
    QVERIFY(saveSearchSettings(saved));
    const QByteArray before = settingsFileBytes();

    ModalAnswerer answerer;
    // Changes something in several parts of the dialog before leaving it. The values are all
    // valid, a range of 5 MB to 7 GB among them, so nothing but the way of closing keeps them from
    // being saved.
    answerer.setHandler([&](QWidget *modal) {
        part<QRadioButton>(modal, "contMd5Rdo")->click();
        part<QCheckBox>(modal, "exclSubChk")->click();
        part<QLineEdit>(modal, "exclExtLine")->setText(QStringLiteral("changed"));
        part<QLineEdit>(modal, "sizeMinLine")->setText(QStringLiteral("5"));
        part<QComboBox>(modal, "sizeMaxUnitCmb")->setCurrentIndex(3);
        part<QLineEdit>(modal, "sizeMaxLine")->setText(QStringLiteral("7"));
        part<QLineEdit>(modal, "exclFolderLine")->setText(QStringLiteral("node_modules"));
        part<QPushButton>(modal, "exclFolderAddBtn")->click();
        if (how == QLatin1String("button"))
            part<QPushButton>(modal, "noBtn")->click();
        else if (how == QLatin1String("escape"))
            QTest::keyClick(modal, Qt::Key_Escape);
        else
            modal->close();
    });
    QString shownBefore;
    {
        QWDialogSetting dialog;
        shownBefore = widgetState(&dialog);
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    }
    // Only the dialog itself was seen as a modal window: cancelling neither asks a question nor
    // shows a notice.
    QCOMPARE(answerer.seenCount(), 1);
    QCOMPARE(settingsFileBytes(), before);

    // A new dialog must show the stored state again. The range and the folders are compared too,
    // since widgetState() does not cover them.
    QWDialogSetting reopened;
    QCOMPARE(widgetState(&reopened), shownBefore);
    QCOMPARE(rangeState(&reopened), QStringLiteral("min=[0 MB] max=[0 MB] folders=[]"));
}

void TestQWDialogSetting::failedSaveKeepsDialogOpenAndFileUntouched_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::newRow("set.conf is a directory") << "directory";
    QTest::newRow("disk full while writing") << "disk full";
}

void TestQWDialogSetting::failedSaveKeepsDialogOpenAndFileUntouched()
{
    QFETCH(QString, obstacle);
    const QString name = searchSettingsFileName();
    const bool directory = obstacle == QLatin1String("directory");

    SearchSettings old = allOffSettings();
    old.contrastName = true;
    old.excludeEnable = true;
    old.excludeExt = QStringLiteral("bak");
    // A folder in place of the settings file cannot be written as a file. The file inside it
    // proves later that the folder was left alone.
    if (directory) {
        QVERIFY(QDir().mkdir(name));
        QVERIFY(writeFile(name + "/inside", "keep"));
    } else {
        if (!FileSizeLimit::isSupported())
            QSKIP("no file size limit on this system");
        QVERIFY(saveSearchSettings(old));
    }
    const QByteArray before = settingsFileBytes();

    NoticeAnswerer notices;
    QWDialogSetting dialog;
    // Opening could not create the file either; that stays silent.
    QCOMPARE(notices.texts(), QStringList());
    dialog.show();
    // A valid extension of 4000 characters makes the document much longer than the 64 bytes
    // allowed below. It is also easy to recognise once the second press has saved it.
    part<QLineEdit>(&dialog, "exclExtLine")->setText(QString(4000, QLatin1Char('x')));

    std::unique_ptr<FileSizeLimit> limit;
    if (!directory) {
        // Set only now, after the dialog has been built, so that the save on OK is what runs into
        // it.
        limit = std::make_unique<FileSizeLimit>(64);
        QVERIFY(limit->isActive());
        // The limit holds for the whole process, a log written to a file included. It is lifted as
        // soon as the notice appears, so that nothing else fails by it.
        notices.onNotice = [&] { limit->release(); };
    }
    part<QPushButton>(&dialog, "okBtn")->click();
    // Also ends the limit when no notice came up, so the comparisons and the second save below are
    // free of it. After a release by the notice this changes nothing.
    limit.reset();

    QCOMPARE(notices.texts(), QStringList{saveFailedMessage});
    QCOMPARE(notices.answerer.seenTitles(), QStringList{noticeTitle});
    QCOMPARE(notices.buttonTexts, QStringList{QStringLiteral("确定")});
    QVERIFY(dialog.isVisible());
    // A save that failed must not leave its temporary copy beside the settings file.
    QCOMPARE(strayTempFiles(), QStringList());
    if (directory) {
        QVERIFY(QFileInfo(name).isDir());
        QFile inside(name + "/inside");
        QVERIFY(inside.open(QIODevice::ReadOnly));
        QCOMPARE(inside.readAll(), QByteArray("keep"));
        // Windows removes no file that is open.
        inside.close();
        QVERIFY(QDir(name).removeRecursively());
    } else {
        QCOMPARE(settingsFileBytes(), before);
    }

    // Once the obstacle is gone the same dialog saves and closes.
    part<QPushButton>(&dialog, "okBtn")->click();
    // The count is still one, so the second press of OK gave no new notice.
    QCOMPARE(notices.texts().size(), 1);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(loadSearchSettings().excludeExt, QString(4000, QLatin1Char('x')));
}

// Opening with set.conf a link to a device saves the defaults; the device
// must stay a device, and OK says the save failed.
void TestQWDialogSetting::openingLeavesADeviceBehindALink()
{
    const QString device = sandbox->makeFolder("devices") + "/zero";
    QString why;
    // Making a device takes rights that a normal user lacks. The test is then skipped, with the
    // reason in its message.
    if (!makeSpecialNode(QStringLiteral("char"), device, &why))
        QSKIP(qPrintable(why));
    QVERIFY(QFile::link(device, searchSettingsFileName()));
    // Holds kind and numbers, such as "char 1:3". If the device were replaced by a file, or by
    // another device, the later comparisons would show it.
    const QString deviceType = nodeTypeAt(device);

    NoticeAnswerer notices;
    QWDialogSetting dialog;
    QCOMPARE(notices.texts(), QStringList());
    QCOMPARE(nodeTypeAt(device), deviceType);
    // The link must survive as well. A save that moved a new file over the name would replace the
    // link and leave the device untouched, which the check above alone would not notice.
    QCOMPARE(nodeTypeAt(searchSettingsFileName()), QStringLiteral("link"));
    dialog.show();
    part<QPushButton>(&dialog, "okBtn")->click();

    QCOMPARE(notices.texts(), QStringList{saveFailedMessage});
    QVERIFY(dialog.isVisible());
    QCOMPARE(nodeTypeAt(device), deviceType);
    QCOMPARE(strayTempFiles(), QStringList());
}

void TestQWDialogSetting::rangeIsShown_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("state");

    // A bound of 0 means no limit and is shown in MB, the unit in which an unused field opens.
    QTest::newRow("no range, no folders")
        << defaultDocument() << "min=[0 MB] max=[0 MB] folders=[]";
    // The largest unit that gives the size exactly.
    QTest::newRow("1500 B, 1 MB") << defaultsWith("\"size\":{\"max\":1048576,\"min\":1500}")
                                  << "min=[1500 B] max=[1 MB] folders=[]";
    // 1536 / 1024 is 1.5, which is not whole, so the size stays in bytes. 3072 / 1024 is 3, and 3
    // is not divisible by 1024 again, so it is shown in KB.
    QTest::newRow("1.5 KB stays in bytes, 3 KB")
        << defaultsWith("\"size\":{\"max\":3072,\"min\":1536}")
        << "min=[1536 B] max=[3 KB] folders=[]";
    // GB is the last unit, so 2^40 bytes become 2^40 / 2^30 = 1024 GB.
    QTest::newRow("1 GB, and 1 TB as 1024 GB")
        << defaultsWith("\"size\":{\"max\":1099511627776,\"min\":1073741824}")
        << "min=[1 GB] max=[1024 GB] folders=[]";
    QTest::newRow("a smallest size only, 1 B")
        << defaultsWith("\"size\":{\"min\":1}") << "min=[1 B] max=[0 MB] folders=[]";
    // 2^62 / 2^30 is 2^32, or 4294967296 GB. The other bound, 2^63 - 1, is odd and can only be
    // shown in bytes. A detour through floating point would lose its last digits.
    QTest::newRow("the top of 64 bits, 2^62 B")
        << defaultsWith("\"size\":{\"max\":9223372036854775807,\"min\":4611686018427387904}")
        << "min=[4294967296 GB] max=[9223372036854775807 B] folders=[]";
    // A number given as a string and a negative number are both ignored, each without spoiling the
    // rest of the document.
    QTest::newRow("bad bounds read as none") << defaultsWith("\"size\":{\"max\":\"10\",\"min\":-4}")
                                             << "min=[0 MB] max=[0 MB] folders=[]";
    // No file could be at least 2048 and at most 1024 bytes long, so the smallest size is kept and
    // the largest reads as no limit.
    QTest::newRow("the largest below the smallest: the largest dropped")
        << defaultsWith("\"size\":{\"max\":1024,\"min\":2048}")
        << "min=[2 KB] max=[0 MB] folders=[]";
    // " .git " is trimmed, the number 7 is skipped, and the second "node_modules" is dropped while
    // the first keeps its place.
    QTest::newRow("folders, in their order")
        << defaultsWith("\"folders\":{\"exclude\":[\"node_modules\",\"*-cache\",\"/home/u/缓存\","
                        "\" .git \",7,\"node_modules\"]}")
        << "min=[0 MB] max=[0 MB] folders=[node_modules|*-cache|/home/u/缓存|.git]";
}

void TestQWDialogSetting::rangeIsShown()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, state);

    QVERIFY(writeFile(searchSettingsFileName(), content));
    QWDialogSetting dialog;
    QCOMPARE(rangeState(&dialog), state);
    // Even where the content was corrected while reading, opening the dialog must not write the
    // correction back.
    QCOMPARE(settingsFileBytes(), content);
}

// The documents are laid out exactly as the writer does it, or the comparison of bytes would fail.
// "folders" comes before "size", "size" is left out when there is no bound, and when there is one
// both members are written, the unused one as 0.
void TestQWDialogSetting::okUntouchedKeepsTheRange_data()
{
    QTest::addColumn<QByteArray>("content");

    QTest::newRow("both bounds and folders")
        << defaultsWith("\"folders\":{\"exclude\":[\"node_modules\",\"*-cache\",\"$RECYCLE.BIN\","
                        "\"System Volume Information\",\"/home/u/照片 备份\",\"a?b\"]},"
                        "\"size\":{\"max\":1048576,\"min\":1500}");
    // 2^63 - 1 and 2^63 - 2 are no multiples of 1024, so both are shown in bytes and have to be
    // read back without losing a digit.
    QTest::newRow("the top of 64 bits")
        << defaultsWith("\"size\":{\"max\":9223372036854775807,\"min\":9223372036854775806}");
    QTest::newRow("2^62 B, shown in GB")
        << defaultsWith("\"size\":{\"max\":0,\"min\":4611686018427387904}");
    QTest::newRow("equal bounds") << defaultsWith("\"size\":{\"max\":4096,\"min\":4096}");
    QTest::newRow("a largest size only, with other settings")
        << QByteArray("{\"admit\":{\"enable\":true,\"ext\":\"jpg\"},\"contrast\":{\"md5\":false,"
                      "\"name\":true},\"depth\":{\"all\":false,\"first\":true},\"exclude\":{"
                      "\"enable\":false,\"ext\":\"\",\"hide\":false,\"lnk\":true,\"sub\":true},"
                      "\"size\":{\"max\":7,\"min\":0}}");
    // The two names differ only in case, and both have to stay: entries are told apart by case.
    QTest::newRow("folders only") << defaultsWith(
        "\"folders\":{\"exclude\":[\"build\",\"Build\"]}");
    // Entries that come from the file and are not edited go back as they are. Typed into the
    // field, "src/cache" would be refused, and doubled or trailing separators would be removed.
    QTest::newRow("hand-made entries the field would refuse or mend")
        << defaultsWith("\"folders\":{\"exclude\":[\"src/cache\",\"/home//u/\",\"C:\\\\tmp\"]}");
}

// Loaded and saved unchanged: the same document, byte for byte.
void TestQWDialogSetting::okUntouchedKeepsTheRange()
{
    QFETCH(QByteArray, content);
    QVERIFY(writeFile(searchSettingsFileName(), content));
    NoticeAnswerer notices;
    QWDialogSetting dialog;
    dialog.show();
    part<QPushButton>(&dialog, "okBtn")->click();
    QCOMPARE(notices.texts(), QStringList());
    QVERIFY(!dialog.isVisible());
    QCOMPARE(settingsFileBytes(), content);
}

void TestQWDialogSetting::sizeFieldsSaved_data()
{
    QTest::addColumn<QString>("minText");
    QTest::addColumn<QString>("minUnit");
    QTest::addColumn<QString>("maxText");
    QTest::addColumn<QString>("maxUnit");
    QTest::addColumn<qint64>("sizeMin");
    QTest::addColumn<qint64>("sizeMax");
    QTest::addColumn<QString>("notice"); // empty when saved

    // 2^63 - 1, the largest size that can be stored.
    const qint64 top = std::numeric_limits<qint64>::max();
    const QString tooBigMin = QStringLiteral("“忽略小于”的大小超出范围");
    const QString tooBigMax = QStringLiteral("“忽略大于”的大小超出范围");
    const QString crossed = QStringLiteral("“忽略大于”的大小不能小于“忽略小于”的大小");
    auto row = [](const char *name, const char *minText, const char *minUnit, const char *maxText,
                  const char *maxUnit, qint64 min, qint64 max, const QString &notice) {
        QTest::newRow(name) << QString::fromLatin1(minText) << QString::fromLatin1(minUnit)
                            << QString::fromLatin1(maxText) << QString::fromLatin1(maxUnit) << min
                            << max << notice;
    };
    // A 0 in any unit, like the empty field in the next row, means no limit.
    row("0 in every unit", "0", "GB", "0", "B", 0, 0, QString());
    row("empty fields", "", "MB", "", "KB", 0, 0, QString());
    row("1 MB and up", "1", "MB", "0", "MB", 1048576, 0, QString());
    row("up to 1500 B", "0", "MB", "1500", "B", 0, 1500, QString());
    // 3 * 1024 is 3072, and 2 * 1024 * 1024 * 1024 is 2147483648, which is already too much for a
    // signed 32-bit number.
    row("each unit 1024 of the one before", "3", "KB", "2", "GB", 3072, 2147483648, QString());
    // 1024 KB and 1 MB are the same number of bytes. Equal bounds are allowed and admit files of
    // just that size.
    row("equal bounds in different units", "1024", "KB", "1", "MB", 1048576, 1048576, QString());
    row("leading zeros", "007", "B", "0010", "B", 7, 10, QString());
    row("the top of 64 bits in bytes", "0", "B", "9223372036854775807", "B", 0, top, QString());
    // 8589934591 is 2^33 - 1. Times 2^30 that is 2^63 - 2^30, which still fits.
    row("the most gigabytes a size holds", "8589934591", "GB", "0", "B", qint64(8589934591) << 30,
        0, QString());
    // 2^33 * 2^30 is 2^63, one more than the largest value, so the product has to be checked and
    // not just the number typed.
    row("one gigabyte more", "8589934592", "GB", "0", "B", 0, 0, tooBigMin);
    // This lies above 2^63 - 1 but below 2^64. It would fit an unsigned 64-bit number, and still
    // has to be refused.
    row("19 nines of bytes", "0", "B", "9999999999999999999", "B", 0, 0, tooBigMax);
    // 2^53 * 2^10 is 2^63 again, reached by way of another unit.
    row("past the top in kilobytes", "9007199254740992", "KB", "0", "B", 0, 0, tooBigMin);
    // 2047 KB is 2096128 bytes and 2 MB is 2097152. The bounds are compared in bytes, so the
    // larger number typed is still the smaller size.
    row("the largest below the smallest", "2", "MB", "2047", "KB", 0, 0, crossed);
    // The 0 means no upper limit here, so it must not be taken for a largest size below 5 GB.
    row("a smallest size and no largest", "5", "GB", "0", "KB", qint64(5) << 30, 0, QString());
}

void TestQWDialogSetting::sizeFieldsSaved()
{
    QFETCH(QString, minText);
    QFETCH(QString, minUnit);
    QFETCH(QString, maxText);
    QFETCH(QString, maxUnit);
    QFETCH(qint64, sizeMin);
    QFETCH(qint64, sizeMax);
    QFETCH(QString, notice);

    QVERIFY(saveSearchSettings(SearchSettings()));
    NoticeAnswerer notices;
    QWDialogSetting dialog;
    dialog.show();
    auto *minUnitBox = part<QComboBox>(&dialog, "sizeMinUnitCmb");
    auto *maxUnitBox = part<QComboBox>(&dialog, "sizeMaxUnitCmb");
    // A unit that the box does not offer gives index -1 and an empty current text, which the
    // comparisons below catch.
    minUnitBox->setCurrentIndex(minUnitBox->findText(minUnit));
    maxUnitBox->setCurrentIndex(maxUnitBox->findText(maxUnit));
    QCOMPARE(minUnitBox->currentText(), minUnit);
    QCOMPARE(maxUnitBox->currentText(), maxUnit);
    // Typed, so the field's own checks apply.
    for (auto [name, text] :
         {std::pair{"sizeMinLine", minText}, std::pair{"sizeMaxLine", maxText}}) {
        auto *line = part<QLineEdit>(&dialog, name);
        // The field opens with "0" in it, and keys typed without clearing would be added to that.
        line->clear();
        QTest::keyClicks(line, text);
        // Confirms that each character was let through, so that a refusal below is about the size
        // and not about a key that was swallowed.
        QCOMPARE(line->text(), text);
    }
    part<QPushButton>(&dialog, "okBtn")->click();

    if (notice.isEmpty()) {
        QCOMPARE(notices.texts(), QStringList());
        QVERIFY(!dialog.isVisible());
        // The rest of the record keeps its defaults, so the comparison also shows that the size
        // fields change nothing else.
        SearchSettings expected;
        expected.sizeMin = sizeMin;
        expected.sizeMax = sizeMax;
        QCOMPARE(loadSearchSettings(), expected);
    } else {
        QCOMPARE(notices.texts(), QStringList{notice});
        QCOMPARE(notices.answerer.seenTitles(), QStringList{noticeTitle});
        QVERIFY(dialog.isVisible());
        QCOMPARE(settingsFileBytes(), defaultDocument());
    }
}

void TestQWDialogSetting::excludeFolderTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("listed"); // after "build", which is there
    QTest::addColumn<bool>("refused");

    // Full paths are built on the root of the system, which makes them absolute on Windows as
    // well.
    const QString root = QDir::rootPath(); // "/" or a drive's "C:/"
    QTest::newRow("a name") << "node_modules" << QStringList{"build", "node_modules"} << false;
    QTest::newRow("a pattern, trimmed")
        << "  *-cache\t" << QStringList{"build", "*-cache"} << false;
    QTest::newRow("a name with spaces and a dollar")
        << "System Volume Information" << QStringList{"build", "System Volume Information"}
        << false;
    QTest::newRow("a full path") << root + "home/u/.cache"
                                 << QStringList{"build", root + "home/u/.cache"} << false;
    // The path is cleaned before it is listed: "home//u/./cache/" becomes "home/u/cache", without
    // the doubled separator, the "." and the one at the end.
    QTest::newRow("a full path with doubled and trailing separators")
        << root + "home//u/./cache/" << QStringList{"build", root + "home/u/cache"} << false;
    QTest::newRow("a name with a trailing separator")
        << "dist/" << QStringList{"build", "dist"} << false;
    // The blanks are trimmed before the text is compared with the list, so this is "build" again
    // and is not added.
    QTest::newRow("already listed, once more") << " build " << QStringList{"build"} << false;
    // Nothing to add is not an error. No notice is shown and the list stays as it is.
    QTest::newRow("nothing") << "" << QStringList{"build"} << false;
    QTest::newRow("blanks") << "   " << QStringList{"build"} << false;
    // Compared with whole folder paths only, a part of one would never match.
    QTest::newRow("a path that is no full one") << "src/cache" << QStringList{"build"} << true;
    QTest::newRow("a path from the current folder") << "./cache/x" << QStringList{"build"} << true;
#ifdef Q_OS_WIN
    QTest::newRow("a Windows path with backslashes")
        << "D:\\tmp\\cache\\" << QStringList{"build", "D:/tmp/cache"} << false;
    QTest::newRow("a name with a trailing backslash")
        << "dist\\" << QStringList{"build", "dist"} << false;
#else
    QTest::newRow("a backslash is part of a name here")
        << "a\\b" << QStringList{"build", "a\\b"} << false;
#endif
}

// Typed into the field and added with Enter, which leaves the dialog open.
void TestQWDialogSetting::excludeFolderTyped()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, listed);
    QFETCH(bool, refused);

    // The list starts with "build", so the rows can show that new entries go after the old ones
    // and that repeated ones are dropped.
    QVERIFY(
        writeFile(searchSettingsFileName(), defaultsWith("\"folders\":{\"exclude\":[\"build\"]}")));
    NoticeAnswerer notices;
    QWDialogSetting dialog;
    dialog.show();
    auto *line = part<QLineEdit>(&dialog, "exclFolderLine");
    QTest::keyClicks(line, typed);
    QTest::keyClick(line, Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    QCOMPARE(rangeState(&dialog),
             QStringLiteral("min=[0 MB] max=[0 MB] folders=[%1]").arg(listed.join('|')));
    QCOMPARE(notices.texts().size(), refused ? 1 : 0);
    if (refused) {
        // The notice has to quote the entry, so that the user knows which text was meant.
        QVERIFY2(notices.texts().first().contains(typed.trimmed()),
                 qPrintable(notices.texts().first()));
        QCOMPARE(line->text(), typed); // kept, to be mended
        // OK refuses it too, and saves nothing.
        const QByteArray before = settingsFileBytes();
        part<QPushButton>(&dialog, "okBtn")->click();
        // The text is still in the field, so OK meets it again and gives a second notice instead
        // of dropping it silently.
        QCOMPARE(notices.texts().size(), 2);
        QVERIFY(dialog.isVisible());
        QCOMPARE(settingsFileBytes(), before);
        return;
    }
    // After an entry has been taken, or found to be listed already, the field is empty and ready
    // for the next one.
    QCOMPARE(line->text(), QString());
    part<QPushButton>(&dialog, "okBtn")->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(loadSearchSettings().excludeFolders, listed);
}

void TestQWDialogSetting::excludeFolderEdited_data()
{
    QTest::addColumn<QString>("typed"); // over "b" of a, b, c
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<bool>("refused");
    QTest::newRow("renamed") << "node_modules" << QStringList{"a", "node_modules", "c"} << false;
    QTest::newRow("trimmed") << " x?y " << QStringList{"a", "x?y", "c"} << false;
    // Emptying an entry is a way to remove it, so no blank row is left behind.
    QTest::newRow("emptied: removed") << "" << QStringList{"a", "c"} << false;
    // "b" turned into "c" would list "c" twice, and one of the two has to go.
    QTest::newRow("made another entry: one left") << "c" << QStringList{"a", "c"} << false;
    QTest::newRow("a path that is no full one: taken back")
        << "x/y" << QStringList{"a", "b", "c"} << true;
}

// Enter on an entry edits it in place; Enter again ends the edit, and
// neither closes the dialog.
void TestQWDialogSetting::excludeFolderEdited()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, listed);
    QFETCH(bool, refused);

    QVERIFY(writeFile(searchSettingsFileName(),
                      defaultsWith("\"folders\":{\"exclude\":[\"a\",\"b\",\"c\"]}")));
    NoticeAnswerer notices;
    QWDialogSetting dialog;
    dialog.show();
    // Keyboard focus works only in an active window, and the edit below depends on it.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto *list = part<QListWidget>(&dialog, "exclFolderList");
    list->setFocus();
    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_Return);
    // While a row is being edited the view returns the editor as its index widget; without an edit
    // this is null.
    QWidget *editor = list->indexWidget(list->currentIndex());
    QVERIFY(editor);
    QTRY_COMPARE(QApplication::focusWidget(), editor);
    // Ctrl+A selects the old text "b", so that the first key typed replaces it. The row with an
    // empty text needs Delete, since keyClicks() would send nothing and "b" would stay.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    if (typed.isEmpty())
        QTest::keyClick(editor, Qt::Key_Delete);
    else
        QTest::keyClicks(editor, typed);
    QTest::keyClick(editor, Qt::Key_Return);
    // Qt finishes an edit ended by Return through the event loop, so the test waits for the editor
    // to go.
    QTRY_VERIFY(!list->indexWidget(list->currentIndex()));
    QVERIFY(dialog.isVisible());
    QTRY_COMPARE(rangeState(&dialog),
                 QStringLiteral("min=[0 MB] max=[0 MB] folders=[%1]").arg(listed.join('|')));
    QTRY_COMPARE(notices.texts().size(), refused ? 1 : 0);

    // A refused edit has been undone, so OK can save the old list. This differs from a refused
    // text in the field, which blocks OK.
    part<QPushButton>(&dialog, "okBtn")->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(loadSearchSettings().excludeFolders, listed);
}

void TestQWDialogSetting::excludeFolderListByKeyboard()
{
    QVERIFY(writeFile(searchSettingsFileName(),
                      defaultsWith("\"folders\":{\"exclude\":[\"a\",\"b\",\"c\",\"d\"]}")));
    NoticeAnswerer notices;
    QWDialogSetting dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto *list = part<QListWidget>(&dialog, "exclFolderList");
    list->setFocus();
    // Row 1 is "b", with neighbours on both sides, so the test can tell which way the selection
    // moves after a removal.
    list->setCurrentRow(1);
    // Delete removes the entry and moves on to the next, so it can go on.
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(rangeState(&dialog), QStringLiteral("min=[0 MB] max=[0 MB] folders=[a|c|d]"));
    // The entry below the removed one becomes the current one. The next Delete takes "c" without
    // any move of the cursor.
    QCOMPARE(list->currentItem()->text(), QStringLiteral("c"));
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(rangeState(&dialog), QStringLiteral("min=[0 MB] max=[0 MB] folders=[a|d]"));
    // Several selected go at once.
    list->selectAll();
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(rangeState(&dialog), QStringLiteral("min=[0 MB] max=[0 MB] folders=[]"));
    // Enter on the empty list leads to the field that adds.
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    QCOMPARE(QApplication::focusWidget(), part<QLineEdit>(&dialog, "exclFolderLine"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("tmp"));
    // The Enter key of the number pad has a key code of its own, Qt::Key_Enter, and must add the
    // entry just as Return does.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(dialog.isVisible());
    // Each entry added is the one selected, alone: Delete takes only it.
    for (const char *name : {"x", "y"}) {
        // The focus stays in the field after an entry was added, so several names can be typed one
        // after the other. Keys are sent to whatever has the focus, as a keyboard does.
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(name));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    QCOMPARE(rangeState(&dialog), QStringLiteral("min=[0 MB] max=[0 MB] folders=[tmp|x|y]"));
    list->setFocus();
    // "y" was added last and is the only one selected, so "tmp" and "x" stay.
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(rangeState(&dialog), QStringLiteral("min=[0 MB] max=[0 MB] folders=[tmp|x]"));
    // A unit is chosen with the arrow keys.
    auto *unit = part<QComboBox>(&dialog, "sizeMinUnitCmb");
    unit->setFocus();
    // The units are B, KB, MB and GB, and the box opens on MB, so one step up is KB. With the 4
    // entered below that makes 4 * 1024 = 4096 bytes.
    QTest::keyClick(unit, Qt::Key_Up);
    QCOMPARE(unit->currentText(), QStringLiteral("KB"));
    part<QLineEdit>(&dialog, "sizeMinLine")->setText(QStringLiteral("4"));
    QCOMPARE(notices.texts(), QStringList());

    // Enter anywhere else still presses OK.
    QTest::keyClick(unit, Qt::Key_Return);
    QVERIFY(!dialog.isVisible());
    SearchSettings expected;
    expected.excludeFolders = QStringList{"tmp", "x"};
    expected.sizeMin = 4096;
    QCOMPARE(loadSearchSettings(), expected);
}

// As a screen reader or voice control works the list: a name set in the
// field, the buttons pressed, an entry selected.
void TestQWDialogSetting::excludeFolderListThroughAccessibility()
{
    QVERIFY(writeFile(searchSettingsFileName(),
                      defaultsWith("\"folders\":{\"exclude\":[\"a\",\"b\"]}")));
    NoticeAnswerer notices;
    QWDialogSetting dialog;
    dialog.show();
    // Looks a widget up by name and returns what assistive software would be given for it.
    auto iface = [&](const char *name) {
        return QAccessible::queryAccessibleInterface(dialog.findChild<QWidget *>(name));
    };
    // Presses a button through its accessible action and not by a mouse or key event. The button
    // must offer that action, or a screen reader could not use it.
    auto press = [&](const char *name) {
        QAccessibleInterface *button = iface(name);
        QVERIFY(button && button->actionInterface());
        QVERIFY(button->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // A press clicks once the button's short press animation is over.
        QTRY_VERIFY(!qobject_cast<QPushButton *>(dialog.findChild<QWidget *>(name))->isDown());
    };

    // Sets the whole text at once, without key events, so adding an entry must not depend on
    // typing.
    iface("exclFolderLine")->setText(QAccessible::Value, QStringLiteral("node_modules"));
    press("exclFolderAddBtn");
    // The click comes with a delay after the press, so the result is waited for.
    QTRY_COMPARE(rangeState(&dialog),
                 QStringLiteral("min=[0 MB] max=[0 MB] folders=[a|b|node_modules]"));

    QAccessibleInterface *list = iface("exclFolderList");
    QVERIFY(list && list->tableInterface());
    // The entry just added is still selected, and selecting another row does not have to clear
    // that. Without this loop the Remove button could take "node_modules" as well as "a".
    for (int row : list->tableInterface()->selectedRows())
        QVERIFY(list->tableInterface()->unselectRow(row));
    QVERIFY(list->tableInterface()->selectRow(0));
    press("exclFolderRemoveBtn");
    QTRY_COMPARE(rangeState(&dialog),
                 QStringLiteral("min=[0 MB] max=[0 MB] folders=[b|node_modules]"));

    iface("sizeMaxLine")->setText(QAccessible::Value, QStringLiteral("12"));
    press("okBtn");
    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(notices.texts(), QStringList());
    SearchSettings expected;
    expected.excludeFolders = QStringList{"b", "node_modules"};
    // The unit was not touched and is MB, so 12 means 12 * 2^20 = 12582912 bytes.
    expected.sizeMax = qint64(12) << 20;
    QCOMPARE(loadSearchSettings(), expected);
}

void TestQWDialogSetting::browseAddsTheChosenFolder()
{
    const QString folder = sandbox->makeFolder(QStringLiteral("cache folder"));
    QVERIFY(saveSearchSettings(SearchSettings()));
    QWDialogSetting dialog;
    dialog.show();
    QString caption;
    ModalAnswerer answerer;
    // Runs while the click on the browse button is blocked by the folder chooser. If the folder
    // cannot be chosen the window is dismissed, so that the click returns and the comparisons fail
    // instead of the test hanging.
    answerer.setHandler([&](QWidget *modal) {
        caption = modal->windowTitle();
        if (!ModalAnswerer::chooseFolder(modal, folder))
            ModalAnswerer::dismiss(modal);
    });
    part<QPushButton>(&dialog, "exclFolderBrowseBtn")->click();
    // Compared out here because a failed QCOMPARE inside the handler would only leave the handler
    // and let the test go on.
    QCOMPARE(caption, QStringLiteral("选择要排除的文件夹"));
    // The list is expected to hold the absolute path, and the sandbox path is brought to that form
    // first.
    const QString chosen = QDir(folder).absolutePath();
    QCOMPARE(rangeState(&dialog), QStringLiteral("min=[0 MB] max=[0 MB] folders=[%1]").arg(chosen));
    // Chosen again: listed once.
    part<QPushButton>(&dialog, "exclFolderBrowseBtn")->click();
    QCOMPARE(rangeState(&dialog), QStringLiteral("min=[0 MB] max=[0 MB] folders=[%1]").arg(chosen));
    part<QPushButton>(&dialog, "okBtn")->click();
    QCOMPARE(loadSearchSettings().excludeFolders, QStringList{chosen});
}

// A list the reader would take for a damaged file is refused, and says it is
// the folders that are too many.
void TestQWDialogSetting::overlongFolderListIsRefused()
{
    const QString root = QDir::rootPath();
    // The number always has four digits, so for the indexes used here the entries are equally
    // long. The arithmetic of this test rests on that.
    auto entry = [&root](int i) {
        return root
            + QStringLiteral("home/u/projects/%1/node_modules").arg(i, 4, 10, QLatin1Char('0'));
    };
    // A file just within the bound, and entries added until it is passed.
    SearchSettings start;
    // Measures the whole document in UTF-8 before each entry and stops once fewer than about 200
    // bytes are left. The bound of 4000 only makes sure that the loop ends.
    for (int i = 0;
         i < 4000 && searchSettingsToJson(start).toUtf8().size() < settingsLineLimit - 200; ++i)
        start.excludeFolders << entry(i);
    QVERIFY(saveSearchSettings(start));
    const QByteArray before = settingsFileBytes();

    NoticeAnswerer notices;
    QWDialogSetting dialog;
    dialog.show();
    auto *line = part<QLineEdit>(&dialog, "exclFolderLine");
    auto *list = part<QListWidget>(&dialog, "exclFolderList");
    // The list was read completely, so the file still counts as sound at this size.
    QCOMPARE(list->count(), start.excludeFolders.size());
    // With "/" as root an entry takes 34 characters, or 37 with its quotes and comma. Ten of them
    // need 370 bytes, more than the 200 that were left, so the document passes the limit.
    for (int i = 0; i < 10; ++i) {
        line->setText(entry(9000 + i));
        part<QPushButton>(&dialog, "exclFolderAddBtn")->click();
    }
    // Adding does not look at the limit. The list is refused only when OK tries to save it.
    QCOMPARE(notices.texts(), QStringList());
    part<QPushButton>(&dialog, "okBtn")->click();
    QCOMPARE(notices.texts(), QStringList{QStringLiteral("排除文件夹过多，设置未保存")});
    QVERIFY(dialog.isVisible());
    QCOMPARE(settingsFileBytes(), before);

    // With fewer it saves: the last added, and so selected, is removed, and
    // then the first entries.
    part<QPushButton>(&dialog, "exclFolderRemoveBtn")->click();
    // Selects the first entry alone. After each removal the entry that follows is selected, so
    // nine presses take the first nine.
    list->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    for (int i = 0; i < 9; ++i)
        part<QPushButton>(&dialog, "exclFolderRemoveBtn")->click();
    part<QPushButton>(&dialog, "okBtn")->click();
    QVERIFY(!dialog.isVisible());
    // One added entry and nine old ones are gone, ten for the ten that were added, so the document
    // is as long as it was at the start. What remains is the old list from index 9 on, followed by
    // 9000 to 9008.
    QStringList expected = start.excludeFolders.mid(9);
    for (int i = 0; i < 9; ++i)
        expected << entry(9000 + i);
    QCOMPARE(loadSearchSettings().excludeFolders, expected);
}

void TestQWDialogSetting::newControlsAreNamed_data()
{
    QTest::addColumn<QString>("name");
    // The row name is the object name of the widget and the value is its expected accessible name.
    // The buttons need no name of their own, as Qt uses their caption.
    QTest::newRow("sizeMinLine") << "忽略小于此大小的文件";
    QTest::newRow("sizeMinUnitCmb") << "忽略小于的单位";
    QTest::newRow("sizeMaxLine") << "忽略大于此大小的文件";
    QTest::newRow("sizeMaxUnitCmb") << "忽略大于的单位";
    QTest::newRow("exclFolderLine") << "要排除的文件夹名、通配符或路径";
    QTest::newRow("exclFolderList") << "排除文件夹";
    QTest::newRow("exclFolderAddBtn") << "添加";
    QTest::newRow("exclFolderBrowseBtn") << "选择文件夹…";
    QTest::newRow("exclFolderRemoveBtn") << "删除";
}

void TestQWDialogSetting::newControlsAreNamed()
{
    QFETCH(QString, name);
    QWDialogSetting dialog;
    QWidget *w = dialog.findChild<QWidget *>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(w);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    QVERIFY(iface);
#ifdef Q_OS_UNIX
    // Here the toolkit names a combo box by its value and lets the group
    // that holds it label it.
    if (qobject_cast<QComboBox *>(w)) {
        QCOMPARE(w->accessibleName(), name);
        return;
    }
#endif
    QCOMPARE(iface->text(QAccessible::Name), name);
    // A control that has a name but cannot be reached with Tab would still be lost to someone who
    // works by keyboard.
    QVERIFY(w->focusPolicy() & Qt::TabFocus);
}

// Walks through the dialog with Tab and notes where the focus lands.
void TestQWDialogSetting::tabOrderFollowsTheLayout()
{
    QVERIFY(saveSearchSettings(SearchSettings()));
    QWDialogSetting dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // Starts on the last control before the size group. Twelve Tabs then pass the nine controls of
    // the two lower groups and both buttons, and the last one wraps round to the top of the
    // dialog.
    part<QCheckBox>(&dialog, "exclSubChk")->setFocus();
    QStringList order;
    for (int i = 0; i < 12; ++i) {
        // The focus moves with each Tab, so the widget that gets the key has to be looked up anew
        // each time.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(
        order,
        (QStringList{"sizeMinLine", "sizeMinUnitCmb", "sizeMaxLine", "sizeMaxUnitCmb",
                     "exclFolderLine", "exclFolderAddBtn", "exclFolderBrowseBtn", "exclFolderList",
                     "exclFolderRemoveBtn", "okBtn", "noBtn", "contMd5Rdo"}));
}

// Widgets need a QApplication, which this macro sets up before it runs the test class.
QTEST_MAIN(TestQWDialogSetting)
#include "tst_qwdialogsetting.moc"
