/*
 * Checks three small helpers behind the results' texts: the size text in bytes and KB, the local
 * time text made from epoch seconds, and the label built for a cell. Each test takes its inputs
 * and expected result from the data function named after it. The time cases rest on a zone set
 * once before all tests; where it could not be set, those that expect a text are skipped.
 */
#include "celllabel.h"
#include "filesizetext.h"
#include "testsandbox.h"
#include "timetext.h"

#include <QLabel>
#include <QtTest>

#include <ctime>
#include <limits>
#include <memory>

class TestResultTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sizeText_data();
    void sizeText();
    void localTimeText_data();
    void localTimeText();
    void cellLabel_data();
    void cellLabel();

private:
    // Whether the zone could be set; localTimeText() reads it to decide on skipping.
    bool shanghai = false;
};

void TestResultTexts::initTestCase()
{
    // A zone eight hours off UTC, without daylight saving since 1991, tells
    // local time from UTC in every case below.
    shanghai = useShanghaiTime();
}

void TestResultTexts::sizeText_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << qint64(0) << "0 B = 0 KB";
    QTest::newRow("half") << qint64(512) << "512 B = 0.5 KB";
    QTest::newRow("one and a half") << qint64(1536) << "1536 B = 1.5 KB";
    // 1023 / 1024 is 0.9990234375, cut here to six significant digits.
    QTest::newRow("six digits") << qint64(1023) << "1023 B = 0.999023 KB";
    QTest::newRow("1 MiB") << qint64(1048576) << "1048576 B = 1024 KB";
    // 1048576 KB has seven digits, one more than the six kept, so the number turns to exponent
    // form.
    QTest::newRow("1 GiB, exponent form") << qint64(1073741824) << "1073741824 B = 1.04858e+06 KB";
    // 5 GiB, more than an unsigned 32-bit number holds: a size narrowed on the way would show
    // here.
    QTest::newRow("past 32 bits") << qint64(5368709120) << "5368709120 B = 5.24288e+06 KB";
}

void TestResultTexts::sizeText()
{
    QFETCH(qint64, size);
    QFETCH(QString, text);
    QCOMPARE(fileSizeText(size), text);
}

void TestResultTexts::localTimeText_data()
{
    const QString full = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    QTest::addColumn<QString>("format");
    QTest::addColumn<double>("secs");
    QTest::addColumn<QString>("text");
    QTest::newRow("epoch in local time") << full << 0.0 << "1970-01-01 08:00:00";
    // Month, day, hour, minute and second are all below ten, so each one needs its leading zero.
    QTest::newRow("zero padded") << full << 1672599845.0 << "2023-01-02 03:04:05";
    QTest::newRow("24-hour clock") << full << 1720508829.0 << "2024-07-09 15:07:09";
    // It is still 22:13:20 on the 14th in UTC; eight hours more carry it into the 15th.
    QTest::newRow("local date differs from UTC") << full << 1700000000.0 << "2023-11-15 06:13:20";
    QTest::newRow("fraction dropped") << full << 1.9 << "1970-01-01 08:00:01";
    // -1.5 becomes -1, one second before the epoch; rounding down would give -2 and 07:59:58.
    QTest::newRow("truncated toward zero") << full << -1.5 << "1970-01-01 07:59:59";
    // The last second of the local year: one more would read 01/01/2025.
    QTest::newRow("other format") << QStringLiteral("dd/MM/yyyy") << 1735660799.0 << "31/12/2024";
    // Neither this value nor 1e30 fits a 64-bit integer, and C++ leaves such a conversion
    // undefined; the expected answer is an empty text.
    QTest::newRow("not a number") << full << std::numeric_limits<double>::quiet_NaN() << "";
    QTest::newRow("beyond 64 bits") << full << 1e30 << "";
}

void TestResultTexts::localTimeText()
{
    QFETCH(QString, format);
    QFETCH(double, secs);
    QFETCH(QString, text);
    // Rows expecting an empty text do not depend on the zone, so they run in any.
    if (!shanghai && !text.isEmpty())
        QSKIP(notShanghaiTime());
#ifdef Q_OS_WIN
    if (secs < 0)
        QSKIP("the C runtime of Windows gives no local time before 1970: the toolkit shows UTC there");
#endif
    QCOMPARE(epochSecsToText(format, secs), text);
}

void TestResultTexts::cellLabel_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("margin");
    QTest::newRow("row label") << QStringLiteral("报告.docx") << 5;
    QTest::newRow("no margin") << QString() << 0;
}

void TestResultTexts::cellLabel()
{
    QFETCH(QString, text);
    QFETCH(int, margin);
    // The label comes without a parent, as checked below, so the caller owns it and has to delete
    // it.
    std::unique_ptr<QLabel> label(makeCellLabel(text, margin));
    QCOMPARE(label->text(), text);
    QCOMPARE(label->parent(), nullptr);
    QCOMPARE(label->contentsMargins(), QMargins(margin, 0, margin, 0));
}

QTEST_MAIN(TestResultTexts)
#include "tst_resulttexts.moc"
