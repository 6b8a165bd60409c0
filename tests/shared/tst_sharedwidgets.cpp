/*
 * Runs Qt tests over the parts the program's windows share: identity strings, the modal notice
 * box, the embedded pictures, the installer picture and the container for table cells. Rows come
 * from the slot of the same name ending in _data, whose columns the test body fetches by name and
 * type. showNotice returns only once its box is answered, so a test that expects a box first gives
 * ModalAnswerer a handler. That handler copies what it sees into local variables and answers the
 * box; the checks follow after showNotice has returned.
 */
#include "appidentity.h"
#include "cellwidget.h"
#include "modalanswerer.h"
#include "notice.h"
#include "testsandbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <memory>

namespace {

// Images of different pixel formats do not compare equal in QImage even when they look alike, so
// both sides of a comparison go through this.
QImage argb(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

// A button text may carry an ampersand that marks its shortcut key: "&OK" becomes "OK" here and
// can be matched with the labels in the rows.
QString plain(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// What a test wants to know about a notice box before it is answered.
struct SeenBox
{
    // Stays false when no message box reached the handler, which tells that case apart from a box
    // with empty values.
    bool seen = false;
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QStringList buttonTexts;
    // Same order as buttonTexts only until notice() sorts that list; after that the two must not
    // be paired by index.
    QList<int> standardButtons;
    Qt::WindowFlags flags;
    bool parentless = false;
    bool modal = false;
    QImage windowIcon;
    QImage picture;
};

} // namespace

class TestSharedWidgets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void identityValue_data();
    void identityValue();

    void notice_data();
    void notice();
    void longRunsShortenedInTheMiddle_data();
    void longRunsShortenedInTheMiddle();
    void unknownKindShowsNothing_data();
    void unknownKindShowsNothing();

    void embeddedImage_data();
    void embeddedImage();
    void installerIcon();

    void cellContainer_data();
    void cellContainer();

private:
    std::unique_ptr<TestSandbox> sandbox;
};

void TestSharedWidgets::initTestCase()
{
    // Qt Test calls this slot once before the other slots, data slots included, so the sandbox
    // exists for every row and lasts until the test object goes.
    sandbox = std::make_unique<TestSandbox>();
}

void TestSharedWidgets::identityValue_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("appName") << "appName" << QStringLiteral("Veldaro重复文件查找软件 v1.0.1");
    QTest::newRow("headIcon") << "headIcon"
                              << ":/icons/images/icon.png";
    QTest::newRow("keys are case-sensitive") << "AppName" << QString();
    QTest::newRow("empty key") << "" << QString();
    QTest::newRow("other key") << "version" << QString();
}

void TestSharedWidgets::identityValue()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    // A null and an empty QString compare equal, so a key without a value may give either.
    QCOMPARE(appIdentityValue(key), value);
}

void TestSharedWidgets::notice_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    // Labels in the order QStringList::sort() leaves them: "否" (U+5426) comes before "是" (U+662F).
    // A row in another order would fail.
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("press");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("picture");

    QTest::newRow("success") << "success" << QStringLiteral("第一行\n第二行") << QStringList{"OK"}
                             << "OK" << int(QMessageBox::Ok) << ":/icons/images/img-1.png";
    // The only button reads "确定" but stands for Yes, so the expected result is Yes, not Ok as in
    // the success and fail rows.
    QTest::newRow("information") << "information" << QStringLiteral("已完成")
                                 << QStringList{QStringLiteral("确定")} << QStringLiteral("确定")
                                 << int(QMessageBox::Yes) << ":/icons/images/img-2.png";
    QTest::newRow("question yes") << "question" << QStringLiteral("继续吗？")
                                  << QStringList{QStringLiteral("否"), QStringLiteral("是")}
                                  << QStringLiteral("是") << int(QMessageBox::Yes)
                                  << ":/icons/images/img-3.png";
    // Tags inside the path must come back as they were passed, and the box must hold them as plain
    // text.
    QTest::newRow("path that looks like markup")
        << "information" << QStringLiteral("文件夹不存在：/d/a<b>粗</b><img src=x>")
        << QStringList{QStringLiteral("确定")} << QStringLiteral("确定") << int(QMessageBox::Yes)
        << ":/icons/images/img-2.png";
    QTest::newRow("question no") << "question" << QStringLiteral("继续吗？")
                                 << QStringList{QStringLiteral("否"), QStringLiteral("是")}
                                 << QStringLiteral("否") << int(QMessageBox::No)
                                 << ":/icons/images/img-3.png";
    QTest::newRow("fail") << "fail" << QStringLiteral("失败") << QStringList{"OK"} << "OK"
                          << int(QMessageBox::Ok) << ":/icons/images/img-4.png";
}

// The handler only records and answers. QVERIFY and QCOMPARE leave the function they stand in, so
// inside the lambda a failure would end the handler with the box still unanswered; the checks
// therefore wait until showNotice has returned.
void TestSharedWidgets::notice()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QStringList, buttons);
    QFETCH(QString, press);
    QFETCH(int, result);
    QFETCH(QString, picture);

    SeenBox seen;
    ModalAnswerer answerer;
    answerer.setHandler([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        // Another kind of modal window is dismissed so the run does not hang on it; seen.seen then
        // stays false unless a message box follows.
        if (!box) {
            ModalAnswerer::dismiss(modal);
            return;
        }
        seen.seen = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.format = box->textFormat();
        for (QAbstractButton *button : box->buttons()) {
            seen.buttonTexts << plain(button->text());
            seen.standardButtons << int(box->standardButton(button));
        }
        seen.flags = box->windowFlags();
        seen.parentless = box->parentWidget() == nullptr;
        seen.modal = box->isModal();
        // 64 is the side embeddedImage() expects of icon.png, so the icon can be compared pixel by
        // pixel without scaling.
        seen.windowIcon = argb(box->windowIcon().pixmap(64, 64).toImage());
        seen.picture = argb(box->iconPixmap().toImage());
        for (QAbstractButton *button : box->buttons()) {
            if (plain(button->text()) == press) {
                button->click();
                return;
            }
        }
        // No button has the wanted label, so the box is closed to let showNotice return and the
        // checks report the mismatch.
        box->close();
    });

    const int returned = showNotice(QStringLiteral("温馨提示"), text, kind);

    QVERIFY(seen.seen);
    QCOMPARE(returned, result);
    QCOMPARE(seen.title, QStringLiteral("温馨提示"));
    QCOMPARE(seen.text, text);
    // A quoted path is never taken for markup.
    QCOMPARE(seen.format, Qt::PlainText);
    // The order of buttons in a box depends on the platform's style, so only the set of labels is
    // compared.
    seen.buttonTexts.sort();
    QCOMPARE(seen.buttonTexts, buttons);
    // standardButton() gives NoButton for a button that is not one of the standard ones, so each
    // button must have a standard value.
    QVERIFY(!seen.standardButtons.contains(int(QMessageBox::NoButton)));
    QVERIFY(seen.parentless);
    QVERIFY(seen.modal);

    // Only the close button in the title bar (the toolkit adds the title and
    // system menu hints itself).
    QVERIFY(seen.flags.testFlag(Qt::WindowCloseButtonHint));
    const Qt::WindowFlags otherButtons = Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
        | Qt::WindowContextHelpButtonHint | Qt::WindowShadeButtonHint | Qt::WindowStaysOnTopHint;
    QCOMPARE(seen.flags & otherButtons, Qt::WindowFlags());

    const QImage icon = argb(QImage(":/icons/images/icon.png"));
    const QImage kindPicture = argb(QImage(picture));
    // Two null images compare equal, so without these checks a missing resource could pass
    // unnoticed on both sides.
    QVERIFY(!icon.isNull());
    QVERIFY(!kindPicture.isNull());
    QCOMPARE(seen.windowIcon, icon);
    QCOMPARE(seen.picture, kindPicture);
}

void TestSharedWidgets::longRunsShortenedInTheMiddle_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("run");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("shortened");
    // 20,000 levels of two characters and a name of seven with its slash: 40,007 characters
    // without one repeated name to shorten.
    const QString deep = QStringLiteral("/d").repeated(20000) + QStringLiteral("/文件.txt");
    QTest::newRow("20,000 levels")
        << QStringLiteral("移入回收站失败：") << deep << QStringLiteral("\n原因：权限不足") << true;
    // Each level is a slash and 100 letters, so the run has 45 × 101 = 4,545 characters.
    QTest::newRow("45 levels of 100 bytes")
        << QString() << (QLatin1Char('/') + QString(100, QLatin1Char('x'))).repeated(45)
        << QString() << true;
    // Characters of two UTF-16 units are never cut in two.
    QTest::newRow("emoji names") << QStringLiteral("文件：")
                                 << QStringLiteral("/😀").repeated(150) + QStringLiteral("😀")
                                 << QStringLiteral(" 已更改") << true;
    // One slash and 299 letters make a run of exactly 300 characters, which must be shown whole.
    QTest::newRow("a path of 300 characters")
        << QStringLiteral("文件： ") << QLatin1Char('/') + QString(299, QLatin1Char('p'))
        << QString() << false;
}

// A path too long for the screen is shortened in the middle, keeping its top
// folders and its name; the box, its button with it, stays on the screen,
// and the whole text is in its details.
void TestSharedWidgets::longRunsShortenedInTheMiddle()
{
    QFETCH(QString, before);
    QFETCH(QString, run);
    QFETCH(QString, after);
    QFETCH(bool, shortened);
    const QString text = before + run + after;

    QString shown;
    // Expected to stay empty for short and long texts alike: a message box with detailed text gets
    // an extra button to unfold it, and the count of one would fail.
    QString details;
    int buttons = 0;
    QRect boxGeometry;
    QRect buttonGeometry;
    ModalAnswerer answerer;
    answerer.setHandler([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box) {
            ModalAnswerer::dismiss(modal);
            return;
        }
        shown = box->text();
        details = box->detailedText();
        buttons = int(box->buttons().size());
        boxGeometry = box->frameGeometry();
        QAbstractButton *ok = box->button(QMessageBox::Yes);
        // The button's position is turned into box coordinates, which is why it is later compared
        // with a rectangle at the origin and not with the box's place on the screen.
        buttonGeometry = QRect(ok->mapTo(box, QPoint(0, 0)), ok->size());
        ok->click();
    });
    QCOMPARE(showNotice(QStringLiteral("温馨提示"), text, QStringLiteral("information")),
             int(QMessageBox::Yes));

    // One "确定", shortened or not.
    QVERIFY(details.isEmpty());
    QCOMPARE(buttons, 1);
    if (!shortened) {
        QCOMPARE(shown, text);
        return;
    }
    QVERIFY2(shown.size() < 400, qPrintable(QString::number(shown.size())));
    // At least 100 units of the run must survive at each end. In the emoji row each "/😀" takes
    // three units: the first 100 are 33 groups and a slash, the last 100 are an emoji, 32 groups
    // and another emoji, so the expected ends split no pair themselves.
    QVERIFY(shown.startsWith(before + run.left(100)));
    QVERIFY(shown.endsWith(run.right(100) + after));
    QCOMPARE(shown.count(QChar(0x2026)), 1);
    // Every high surrogate needs a low one after it and every low one a high one before it. The
    // index is tested first, so a half at either end of the text fails without reading outside it.
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown.at(i).isHighSurrogate())
            QVERIFY(i + 1 < shown.size() && shown.at(i + 1).isLowSurrogate());
        else if (shown.at(i).isLowSurrogate())
            QVERIFY(i > 0 && shown.at(i - 1).isHighSurrogate());
    }
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(boxGeometry.height() <= screen.height(),
             qPrintable(QString::number(boxGeometry.height())));
    QVERIFY(QRect(QPoint(0, 0), boxGeometry.size()).contains(buttonGeometry));
}

void TestSharedWidgets::unknownKindShowsNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("capital letter") << "Information";
    QTest::newRow("empty") << "";
    QTest::newRow("other word") << "warning";
    QTest::newRow("padded") << " fail";
}

void TestSharedWidgets::unknownKindShowsNothing()
{
    QFETCH(QString, kind);
    ModalAnswerer answerer;
    QCOMPARE(showNotice(QStringLiteral("温馨提示"), QStringLiteral("文字"), kind), 0);
    // A box opened without waiting might appear only when events are handled, so pending ones run
    // before the answerer and the open windows are checked.
    QCoreApplication::processEvents();
    QCOMPARE(answerer.seenCount(), 0);
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        QVERIFY(!qobject_cast<QMessageBox *>(window));
}

void TestSharedWidgets::embeddedImage_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<int>("size");
    QTest::addColumn<QPoint>("colourAt");
    QTest::addColumn<int>("hue");

    // The sample points lie on the coloured ground, clear of the white glyph.
    QTest::newRow("icon") << ":/icons/images/icon.png" << 64 << QPoint(3, 32) << 214;
    QTest::newRow("success") << ":/icons/images/img-1.png" << 50 << QPoint(25, 4) << 136;
    QTest::newRow("information") << ":/icons/images/img-2.png" << 50 << QPoint(25, 4) << 34;
    QTest::newRow("question") << ":/icons/images/img-3.png" << 50 << QPoint(25, 4) << 34;
    QTest::newRow("fail") << ":/icons/images/img-4.png" << 50 << QPoint(25, 4) << 0;
}

void TestSharedWidgets::embeddedImage()
{
    QFETCH(QString, resource);
    QFETCH(int, size);
    QFETCH(QPoint, colourAt);
    QFETCH(int, hue);

    QFile file(resource);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(resource));
    const QByteArray bytes = file.readAll();
    // PNG signature, then IHDR: bit depth 8, colour type 6 (RGBA).
    QVERIFY(bytes.startsWith("\x89PNG\r\n\x1a\n"));
    // The signature takes 8 bytes and the chunk length 4, so the chunk name starts at 12. Width
    // and height fill bytes 16 to 23, which puts the bit depth at 24 and the colour type at 25.
    QCOMPARE(bytes.mid(12, 4), QByteArray("IHDR"));
    QCOMPARE(int(quint8(bytes.at(24))), 8);
    QCOMPARE(int(quint8(bytes.at(25))), 6);

    const QImage image(resource);
    QCOMPARE(image.size(), QSize(size, size));
    QVERIFY(image.hasAlphaChannel());
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);

    const QColor ground = image.pixelColor(colourAt);
    QCOMPARE(ground.alpha(), 255);
    // Grey has no hue (hsvHue() gives -1), so strong saturation is required before the hue is
    // compared.
    QVERIFY(ground.hsvSaturation() > 150);
    // Hue is an angle. For an expected 0 and a measured 355 the plain distance is 355, but 360 -
    // 355 = 5 is the shorter way round and passes the limit of 20.
    const int distance = qAbs(ground.hsvHue() - hue);
    QVERIFY2(qMin(distance, 360 - distance) <= 20, qPrintable(QString::number(ground.hsvHue())));

    // Opaque, nearly white pixels are counted, and there must be more of them than the image is
    // wide: at least 51 in a picture of 50 by 50.
    int white = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 255 && c.red() > 235 && c.green() > 235 && c.blue() > 235)
                ++white;
        }
    }
    QVERIFY2(white > size, "no white glyph drawn");
}

void TestSharedWidgets::installerIcon()
{
    // Read from the source folder, not from the embedded resources; IMAGES_SOURCE_DIR must be a
    // string literal to join with the name. A file that cannot be loaded gives a null image, which
    // fails the size check.
    const QImage big(QStringLiteral(IMAGES_SOURCE_DIR "/icon-256.png"));
    QCOMPARE(big.size(), QSize(256, 256));
    QVERIFY(big.hasAlphaChannel());
}

void TestSharedWidgets::cellContainer_data()
{
    QTest::addColumn<int>("margin");
    QTest::newRow("table cells") << 5;
    QTest::newRow("no margin") << 0;
}

void TestSharedWidgets::cellContainer()
{
    QFETCH(int, margin);
    auto *button = new QPushButton(QStringLiteral("删除"));
    // The button becomes a child of the container, as checked below, so deleting the container
    // deletes both.
    std::unique_ptr<QLabel> container(wrapCellWidget(button, margin));

    QVERIFY(container);
    QCOMPARE(container->parent(), nullptr);
    QVERIFY(container->text().isEmpty());
    QCOMPARE(container->contentsMargins(), QMargins(margin, 0, margin, 0));
    QCOMPARE(button->parentWidget(), container.get());

    auto *layout = qobject_cast<QHBoxLayout *>(container->layout());
    QVERIFY(layout);
    // The margin belongs to the label alone; layout margins of its own would add to it and shift
    // the widget in the cell.
    QCOMPARE(layout->contentsMargins(), QMargins(0, 0, 0, 0));
    QCOMPARE(layout->count(), 1);
    QCOMPARE(layout->itemAt(0)->widget(), button);
    QCOMPARE(layout->stretch(0), 0);
    // No alignment is set, so the layout lets the widget fill the cell instead of holding it to
    // one side.
    QCOMPARE(layout->itemAt(0)->alignment(), Qt::Alignment());
}

QTEST_MAIN(TestSharedWidgets)
#include "tst_sharedwidgets.moc"
