// A path too long for its cell loses its middle: its start, the file's own
// folder and its name stay in sight; a path that fits is left as it is.
#include "pathelide.h"

#include <QApplication>
#include <QFontMetrics>
#include <QtTest>

class TestPathElide : public QObject
{
    Q_OBJECT

private slots:
    void shortenedInTheMiddle_data();
    void shortenedInTheMiddle();
};

// The room is given as a text whose width it is, so that the cases hold in
// any font; "…" is the ellipsis the toolkit draws.
void TestPathElide::shortenedInTheMiddle_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("shown");
    const QString film = QStringLiteral("/home/user/Videos/2020/holiday/movie.mkv");
    QTest::newRow("fits") << film << film << film;
    QTest::newRow("fits with room to spare") << film << film + "wwww" << film;
    QTest::newRow("start, folder and name")
        << film << QStringLiteral("/home/user/Vi…/holiday/movie.mkv")
        << QStringLiteral("/home/user/Vi…/holiday/movie.mkv");
    QTest::newRow("only the first folder before the file's")
        << film << QStringLiteral("/home…/holiday/movie.mkv")
        << QStringLiteral("/home…/holiday/movie.mkv");
    // The start goes before the name's folder does.
    QTest::newRow("no room for the folder: start and name")
        << film << QStringLiteral("/home/us…/movie.mkv") << QStringLiteral("/home/us…/movie.mkv");
    QTest::newRow("Windows separators")
        << QStringLiteral("C:\\Users\\me\\Documents\\Projects\\report\\final.pdf")
        << QStringLiteral("C:\\Users\\me\\Do…\\report\\final.pdf")
        << QStringLiteral("C:\\Users\\me\\Do…\\report\\final.pdf");
    QTest::newRow("drive and separators of the toolkit")
        << QStringLiteral("D:/照片/2019/春节/家里/IMG_0001.JPG")
        << QStringLiteral("D:/照片…/家里/IMG_0001.JPG")
        << QStringLiteral("D:/照片…/家里/IMG_0001.JPG");
    QTest::newRow("file in the root folder fits")
        << QStringLiteral("/a.txt") << QStringLiteral("/a.txt") << QStringLiteral("/a.txt");
}

void TestPathElide::shortenedInTheMiddle()
{
    QFETCH(QString, path);
    QFETCH(QString, room);
    QFETCH(QString, shown);
    const QFontMetrics metrics(QApplication::font());
    const int width = metrics.horizontalAdvance(room);
    const QString elided = elidedPath(metrics, path, width);
    QCOMPARE(elided, shown);
    QVERIFY(metrics.horizontalAdvance(elided) <= width);
}

QTEST_MAIN(TestPathElide)
#include "tst_pathelide.moc"
