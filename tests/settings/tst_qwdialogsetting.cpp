#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QTranslator>
#include <QVBoxLayout>
#include <QAccessible>
#include <QtTest>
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

const QString noticeTitle = QStringLiteral("温馨提示");
const QString admitMessage = QStringLiteral("指定范围扩展名格式有误");
const QString exclMessage = QStringLiteral("排除范围扩展名格式有误");
const QString saveFailedMessage = QStringLiteral("设置保存失败，请检查文件是否可写");
const QString placeholder = QStringLiteral("多个扩展名用空格隔开，不需要加点号");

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

// Records each notice box and answers it; an "information" box offers the
// single button "确定", which is what this presses.
struct NoticeAnswerer
{
    ModalAnswerer answerer;
    QStringList buttonTexts;
    std::function<void()> onNotice;

    NoticeAnswerer()
    {
        answerer.setHandler([this](QWidget *modal) {
            if (onNotice)
                onNotice();
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box) {
                modal->close();
                return;
            }
            QStringList texts;
            for (QAbstractButton *b : box->buttons())
                texts << b->text();
            buttonTexts << texts.join(QLatin1Char('|'));
            if (!ModalAnswerer::pressButton(box, QStringLiteral("确定")))
                box->close();
        });
    }
    QStringList texts() const { return answerer.seenTexts(); }
};

} // namespace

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

private:
    std::unique_ptr<TestSandbox> sandbox;
};

void TestQWDialogSetting::initTestCase()
{
    sandbox = std::make_unique<TestSandbox>();
}

void TestQWDialogSetting::init()
{
    removeSettingsFile();
}

void TestQWDialogSetting::cleanupTestCase()
{
    removeSettingsFile();
    sandbox.reset();
}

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
    QCOMPARE(dialog.size(), QSize(450, 350));
    QCOMPARE(dialog.minimumSize(), QSize(450, 350));
    QCOMPARE(dialog.maximumSize(), QSize(450, 350));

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

void TestQWDialogSetting::widgetTree_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("minimumSize");

    const QSize none(0, 0);
    auto row = [](const char *name, const char *cls, const char *parent, const char *text,
                  QSize min) {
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
    row("admitExtLine", "QLineEdit", "admitRangeGrp", "", QSize(0, 26));
    row("exclRangeGrp", "QGroupBox", "QWDialogSetting", "排除范围", none);
    row("label_2", "QLabel", "exclRangeGrp", "不查找这些扩展名的文件：", none);
    row("exclExtLine", "QLineEdit", "exclRangeGrp", "", QSize(0, 26));
    row("groupBox_4", "QGroupBox", "QWDialogSetting", "排除类型", none);
    row("label_3", "QLabel", "groupBox_4", "不查找这些类型：", none);
    row("exclHideChk", "QCheckBox", "groupBox_4", "隐藏文件", none);
    row("exclLnkChk", "QCheckBox", "groupBox_4", "快捷方式", none);
    row("exclSubChk", "QCheckBox", "groupBox_4", "子文件夹", none);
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
    QCOMPARE(QString::fromLatin1(w->metaObject()->className()), className);
    QVERIFY(w->parentWidget());
    QCOMPARE(w->parentWidget()->objectName(), parentName);
    QCOMPARE(w->minimumSize(), minimumSize);

    if (auto *g = qobject_cast<QGroupBox *>(w)) {
        QCOMPARE(g->title(), text);
        const bool checkable = g->objectName() == QLatin1String("admitRangeGrp")
            || g->objectName() == QLatin1String("exclRangeGrp");
        QCOMPARE(g->isCheckable(), checkable);
    } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
        QCOMPARE(b->text(), text);
    } else if (auto *l = qobject_cast<QLabel *>(w)) {
        QCOMPARE(l->text(), text);
    } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
        QCOMPARE(e->placeholderText(), placeholder);
    }
}

void TestQWDialogSetting::layoutsHoldTheirItemsInOrder()
{
    QWDialogSetting dialog;
    auto *top = qobject_cast<QVBoxLayout *>(dialog.layout());
    QVERIFY(top);
    QCOMPARE(top->objectName(), QStringLiteral("verticalLayout"));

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
                          "horizontalLayout_4"}));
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
    for (const auto &g : groups) {
        QWidget *box = part<QGroupBox>(&dialog, g.first);
        QVERIFY(box && qobject_cast<QHBoxLayout *>(box->layout()));
        QCOMPARE(names(box->layout()), g.second);
    }

    auto *buttons = dialog.findChild<QHBoxLayout *>(QStringLiteral("horizontalLayout_4"));
    QVERIFY(buttons);
    QCOMPARE(names(buttons), (QStringList{"spacer", "okBtn", "spacer", "noBtn", "spacer"}));
    for (int i : {0, 2, 4}) {
        QSpacerItem *spacer = buttons->itemAt(i)->spacerItem();
        QCOMPARE(spacer->sizeHint(), QSize(40, 20));
        QCOMPARE(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(spacer->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
    }
}

namespace {
class MarkingTranslator : public QTranslator
{
public:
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
    QCOMPARE(QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Description),
             widget->toolTip());
}

void TestQWDialogSetting::textsUseTheDialogsTranslationContext()
{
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
    answerer.setHandler([&](QWidget *modal) {
        shown = widgetState(modal);
        placeholders << part<QLineEdit>(modal, "admitExtLine")->placeholderText()
                     << part<QLineEdit>(modal, "exclExtLine")->placeholderText();
        QVERIFY(ModalAnswerer::pressButton(modal, QStringLiteral("取消")));
    });

    {
        QWDialogSetting dialog;
        QCOMPARE(settingsFileBytes(), defaultDocument());
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    }

    QCOMPARE(shown,
             QStringLiteral("md5=1 name=0 all=1 first=0 admit=0 excl=1 hide=1 lnk=1 sub=0 "
                            "admitExt=[] exclExt=[]"));
    QCOMPARE(placeholders, QStringList(2, placeholder));
    QCOMPARE(settingsFileBytes(), defaultDocument());
}

void TestQWDialogSetting::fileIsShown_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("state");

    // Neither comparison nor depth: the defaults of those, as the search
    // reads them; neither extension list: no group checked.
    QTest::newRow("every option false")
        << searchSettingsToJson(allOffSettings()).toUtf8()
        << "md5=1 name=0 all=1 first=0 admit=0 excl=0 hide=0 lnk=0 sub=0 admitExt=[] exclExt=[]";
    QTest::newRow("both extension lists enabled")
        << QByteArray("{\"admit\":{\"enable\":true,\"ext\":\"jpg\"},\"contrast\":{\"md5\":true,"
                      "\"name\":true},"
                      "\"depth\":{\"all\":false,\"first\":false},"
                      "\"exclude\":{\"enable\":true,\"ext\":\"tmp  "
                      "bak\",\"hide\":false,\"lnk\":true,\"sub\":true}}")
        << "md5=1 name=0 all=1 first=0 admit=0 excl=1 hide=0 lnk=1 sub=1 admitExt=[jpg] "
           "exclExt=[tmp  bak]";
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
        QTest::keyClick(part<QGroupBox>(&dialog, "exclRangeGrp"), Qt::Key_Space);
        part<QLineEdit>(&dialog, "admitExtLine")->setText(QStringLiteral(" JPG  png mp4 "));
        part<QCheckBox>(&dialog, "exclHideChk")->click();
        part<QCheckBox>(&dialog, "exclSubChk")->click();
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
    expected.admitExt = QStringLiteral(" JPG  png mp4 ");
    expected.excludeEnable = false;
    expected.excludeHide = false;
    expected.excludeLnk = true;
    expected.excludeSub = true;
    expected.excludeExt = QStringLiteral("tmp");
    QCOMPARE(loadSearchSettings(), expected);
    QCOMPARE(settingsFileBytes(), searchSettingsToJson(expected).toUtf8());

    QWDialogSetting reopened;
    QCOMPARE(widgetState(&reopened),
             QStringLiteral("md5=0 name=1 all=0 first=1 admit=1 excl=0 hide=0 lnk=1 sub=1 "
                            "admitExt=[ JPG  png mp4 ] exclExt=[tmp]"));
}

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
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<QString>("state");
    const QString defaults = QStringLiteral(
        "md5=1 name=0 all=1 first=0 admit=0 excl=1 hide=1 lnk=1 sub=0 admitExt=[] exclExt=[]");

    QTest::newRow("cut in the middle")
        << QByteArray("{\"contrast\":{\"md5\":tr") << true << defaults;
    QTest::newRow("pretty-printed over several lines")
        << QByteArray("{\n    \"contrast\": {\"md5\": false, \"name\": true},\n"
                      "    \"depth\": {\"all\": false, \"first\": true}\n}\n")
        << true << defaults;
    QTest::newRow("a line past the limit")
        << QByteArray(settingsLineLimit, ' ') + "{\"contrast\":{\"name\":true}}" << true
        << defaults;
    QTest::newRow("empty file") << QByteArray() << true << defaults;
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
    const SearchSettings searched = loadSearchSettings();

    NoticeAnswerer notices;
    QWDialogSetting dialog;
    QCOMPARE(widgetState(&dialog), state);
    dialog.show();
    if (damaged) {
        QTRY_COMPARE_WITH_TIMEOUT(notices.texts(),
                                  QStringList{QWDialogSetting::damagedSettingsNotice}, 30000);
        QVERIFY(
            QWDialogSetting::damagedSettingsNotice.startsWith(QStringLiteral("设置文件已损坏")));
        QCOMPARE(notices.answerer.seenTitles(), QStringList{noticeTitle});
        QVERIFY(dialog.isVisible());
    } else {
        QTest::qWait(50);
        QCOMPARE(notices.texts(), QStringList());
    }
    // Opening, and the notice, leave the file alone.
    QCOMPARE(settingsFileBytes(), content);
    QCOMPARE(widgetState(&dialog), state);

    part<QPushButton>(&dialog, "okBtn")->click();
    QVERIFY(!dialog.isVisible());
    const SettingsReading saved = readSearchSettings();
    QVERIFY(!saved.damaged);
    QCOMPARE(saved.settings, searched);
    QCOMPARE(notices.texts().size(), damaged ? 1 : 0);
}

// A document the reader would take for a damaged file is never written.
void TestQWDialogSetting::overlongListIsRefused()
{
    QVERIFY(saveSearchSettings(SearchSettings()));
    NoticeAnswerer notices;
    QWDialogSetting dialog;
    dialog.show();
    // Each field holds up to 32,767 characters: both full pass the limit.
    const QString full(32767, QLatin1Char('x'));
    part<QLineEdit>(&dialog, "admitExtLine")->setText(full);
    part<QLineEdit>(&dialog, "exclExtLine")->setText(full);
    QCOMPARE(part<QLineEdit>(&dialog, "exclExtLine")->text(), full);
    part<QPushButton>(&dialog, "okBtn")->click();
    QCOMPARE(notices.texts(), QStringList{QStringLiteral("扩展名列表过长，设置未保存")});
    QVERIFY(dialog.isVisible());
    QCOMPARE(settingsFileBytes(), defaultDocument());
}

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
    line->setText(text);
    part<QPushButton>(&dialog, "okBtn")->click();

    if (valid) {
        QCOMPARE(notices.texts(), QStringList());
        QVERIFY(!dialog.isVisible());
        const SearchSettings saved = loadSearchSettings();
        QCOMPARE(field == QLatin1String("admitExtLine") ? saved.admitExt : saved.excludeExt, text);
    } else {
        const QString message = field == QLatin1String("admitExtLine") ? admitMessage : exclMessage;
        QCOMPARE(notices.texts(), QStringList{message});
        QCOMPARE(notices.answerer.seenTitles(), QStringList{noticeTitle});
        QCOMPARE(notices.buttonTexts, QStringList{QStringLiteral("确定")});
        QVERIFY(dialog.isVisible());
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
    start.admitExt = start.excludeExt = QStringLiteral("jpg,png");
    QVERIFY(saveSearchSettings(start));
    const QByteArray before = settingsFileBytes();

    NoticeAnswerer notices;
    QWDialogSetting dialog;
    dialog.show();
    auto *good = part<QLineEdit>(
        &dialog, badField == QLatin1String("admitExtLine") ? "exclExtLine" : "admitExtLine");
    good->setText(QStringLiteral("jpg png"));
    QVERIFY(!dialog.findChild<QLineEdit *>(badField)->isEnabled());
    part<QPushButton>(&dialog, "okBtn")->click();

    QCOMPARE(notices.texts(), QStringList{message});
    QVERIFY(dialog.isVisible());
    QCOMPARE(settingsFileBytes(), before);
}

void TestQWDialogSetting::bothFieldsInvalidShowsOnlyTheFirstMessage()
{
    NoticeAnswerer notices;
    QWDialogSetting dialog;
    const QByteArray before = settingsFileBytes();
    dialog.show();
    part<QLineEdit>(&dialog, "admitExtLine")->setText(QStringLiteral(".jpg"));
    part<QLineEdit>(&dialog, "exclExtLine")->setText(QStringLiteral("a;b"));
    part<QPushButton>(&dialog, "okBtn")->click();

    QCOMPARE(notices.texts(), QStringList{admitMessage});
    QVERIFY(dialog.isVisible());
    QCOMPARE(settingsFileBytes(), before);
}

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
        QVERIFY(admit->isChecked() != excl->isChecked());
    }
    QCOMPARE(admit->isChecked(), admitChecked);
    QCOMPARE(excl->isChecked(), !admitChecked);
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
    answerer.setHandler([&](QWidget *modal) {
        part<QRadioButton>(modal, "contMd5Rdo")->click();
        part<QCheckBox>(modal, "exclSubChk")->click();
        part<QLineEdit>(modal, "exclExtLine")->setText(QStringLiteral("changed"));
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
    QCOMPARE(answerer.seenCount(), 1);
    QCOMPARE(settingsFileBytes(), before);

    QWDialogSetting reopened;
    QCOMPARE(widgetState(&reopened), shownBefore);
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
    part<QLineEdit>(&dialog, "exclExtLine")->setText(QString(4000, QLatin1Char('x')));

    std::unique_ptr<FileSizeLimit> limit;
    if (!directory) {
        limit = std::make_unique<FileSizeLimit>(64);
        QVERIFY(limit->isActive());
        notices.onNotice = [&] { limit->release(); };
    }
    part<QPushButton>(&dialog, "okBtn")->click();
    limit.reset();

    QCOMPARE(notices.texts(), QStringList{saveFailedMessage});
    QCOMPARE(notices.answerer.seenTitles(), QStringList{noticeTitle});
    QCOMPARE(notices.buttonTexts, QStringList{QStringLiteral("确定")});
    QVERIFY(dialog.isVisible());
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
    if (!makeSpecialNode(QStringLiteral("char"), device, &why))
        QSKIP(qPrintable(why));
    QVERIFY(QFile::link(device, searchSettingsFileName()));
    const QString deviceType = nodeTypeAt(device);

    NoticeAnswerer notices;
    QWDialogSetting dialog;
    QCOMPARE(notices.texts(), QStringList());
    QCOMPARE(nodeTypeAt(device), deviceType);
    QCOMPARE(nodeTypeAt(searchSettingsFileName()), QStringLiteral("link"));
    dialog.show();
    part<QPushButton>(&dialog, "okBtn")->click();

    QCOMPARE(notices.texts(), QStringList{saveFailedMessage});
    QVERIFY(dialog.isVisible());
    QCOMPARE(nodeTypeAt(device), deviceType);
    QCOMPARE(strayTempFiles(), QStringList());
}

QTEST_MAIN(TestQWDialogSetting)
#include "tst_qwdialogsetting.moc"
