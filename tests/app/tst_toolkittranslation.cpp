/*
 * Installs the program's toolkit translation on the application once, then builds real widgets and
 * reads their texts back. The install in initTestCase comes before every test, and the widget
 * tests depend on it, since each builds its widgets afterwards and none installs anything itself.
 * Button texts are compared with the mnemonic mark stripped, while the chooser's label and the
 * text field's menu are only checked for the absence of English.
 */
#include "testsandbox.h"
#include "toolkittranslation.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include <memory>

// The toolkit's own dialogs and menus speak Chinese, from the copy of its
// translations built into the program.
class TestToolkitTranslation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void builtIn();
    void standardButtons_data();
    void standardButtons();
    void folderChooser();
    void textFieldMenu();

private:
    std::unique_ptr<TestSandbox> sandbox;
};

void TestToolkitTranslation::initTestCase()
{
    sandbox = std::make_unique<TestSandbox>();
    // A failure here makes Qt Test skip all the test functions, so none runs untranslated.
    QVERIFY(installToolkitTranslation(QCoreApplication::instance()));
}

void TestToolkitTranslation::builtIn()
{
    // A resource, so the program needs no file beside it.
    QFile embedded(QStringLiteral(":/i18n/qtbase_zh_CN.qm"));
    QVERIFY(embedded.open(QIODevice::ReadOnly));
    QVERIFY(embedded.size() > 1000);
}

void TestToolkitTranslation::standardButtons_data()
{
    // The enum travels as an int, which needs no metatype of its own; standardButtons casts it
    // back.
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("text");
    QTest::newRow("ok") << int(QDialogButtonBox::Ok) << QStringLiteral("确定");
    QTest::newRow("cancel") << int(QDialogButtonBox::Cancel) << QStringLiteral("取消");
    QTest::newRow("yes") << int(QDialogButtonBox::Yes) << QStringLiteral("是(Y)");
    QTest::newRow("close") << int(QDialogButtonBox::Close) << QStringLiteral("关闭");
}

void TestToolkitTranslation::standardButtons()
{
    QFETCH(int, button);
    QFETCH(QString, text);
    QDialogButtonBox box{QDialogButtonBox::StandardButtons(button)};
    QPushButton *shown = box.button(QDialogButtonBox::StandardButton(button));
    QVERIFY(shown);
    // The mark goes but its letter stays: "是(&Y)" is compared as "是(Y)".
    QCOMPARE(shown->text().remove(QLatin1Char('&')), text);
}

void TestToolkitTranslation::folderChooser()
{
    // The toolkit's own chooser, as the program gets it where the desktop
    // offers none.
    QFileDialog chooser(nullptr, QStringLiteral("选择文件夹"), sandbox->workDir());
    // A native dialog would leave no child widgets for the lookups below to find.
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setFileMode(QFileDialog::Directory);
    chooser.setOption(QFileDialog::ShowDirsOnly);
    auto *lookIn = chooser.findChild<QLabel *>(QStringLiteral("lookInLabel"));
    QVERIFY(lookIn);
    QVERIFY2(!lookIn->text().contains(QLatin1String("Look in")), qPrintable(lookIn->text()));
    QStringList texts;
    for (QAbstractButton *button : chooser.findChildren<QPushButton *>())
        texts << button->text().remove(QLatin1Char('&'));
    QVERIFY2(texts.contains(QStringLiteral("取消")), qPrintable(texts.join('|')));
    QVERIFY2(!texts.contains(QStringLiteral("Choose")), qPrintable(texts.join('|')));
}

void TestToolkitTranslation::textFieldMenu()
{
    QLineEdit field;
    // The caller owns this menu; declared after the field, it is destroyed before it.
    std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    QStringList texts;
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator())
            texts << action->text();
    }
    // With no entries the loop below would pass without checking anything.
    QVERIFY(!texts.isEmpty());
    for (const QString &text : texts) {
        // Looked for within the text, as an entry may carry its shortcut too: "&Undo\tCtrl+Z"
        // contains "Undo".
        for (const char *english : {"Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All"})
            QVERIFY2(!text.contains(QLatin1String(english)), qPrintable(texts.join('|')));
    }
}

QTEST_MAIN(TestToolkitTranslation)
#include "tst_toolkittranslation.moc"
