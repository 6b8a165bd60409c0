// tablepicture ROOT [hover|press|lock]: writes a small fixed tree below ROOT
// (names, contents and modification times fixed), lists ROOT/A and ROOT/B in
// a main window at the top left of the screen, searches them to the end,
// leaves no widget with the keyboard focus and the pointer off the window
// (unless a look below puts it elsewhere), then prints the screen
// rectangle of the results table as WxH+X+Y and waits until its standard
// input closes. Every run with the same ROOT, screen and time zone shows the
// same pixels. With hover the pointer rests on the trash button of the
// second row, with press that button is held down as well, with lock the
// pointer rests on the lock box of the second row.
#include "mainwindow.h"
#include "modalanswerer.h"
#include "searchclock.h"
#include "testsandbox.h"
#include "windowdriver.h"

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QSocketNotifier>
#include "resultsview.h"
#include <QTest>

#include <cstdio>
#include <unistd.h>

namespace {

struct PictureFile
{
    const char *path;
    const char *content;
    const char *mtime; // UTC
};

// Groups of two and three, a group within one folder and a file of its own.
const PictureFile pictureFiles[] = {
    {"A/a1.txt", "alpha", "2021-03-04 05:06:07"},
    {"A/c.txt", "charlie charlie", "2022-11-30 23:59:58"},
    {"A/inner1.txt", "zulu", "2020-01-01 00:00:00"},
    {"A/inner2.txt", "zulu", "2020-01-02 03:04:05"},
    {"A/unique.txt", "solo", "2020-05-05 05:05:05"},
    {"A/pic.jpg", "jpeg bytes", "2024-08-09 10:11:12"},
    {"B/b1.txt", "alpha", "2019-12-31 12:00:00"},
    {"B/b2.txt", "alpha", "2023-07-08 09:10:11"},
    {"B/c-copy.txt", "charlie charlie", "2022-06-15 18:30:00"},
    {"B/y1.txt", "yankee", "2018-02-03 04:05:06"},
    {"B/y2.txt", "yankee", "2018-02-03 04:05:07"},
    {"B/pic (2).jpg", "jpeg bytes", "2024-08-09 10:11:13"},
};

bool writeTree(const QString &root)
{
    QDir(root).removeRecursively();
    for (const PictureFile &file : pictureFiles) {
        const QString path = root + QLatin1Char('/') + QLatin1String(file.path);
        if (!writeFile(path, file.content))
            return false;
        QFile written(path);
        const QDateTime mtime =
            QDateTime::fromString(QLatin1String(file.mtime), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        if (!written.open(QIODevice::ReadWrite)
            || !written.setFileTime(QDateTime(mtime.date(), mtime.time(), Qt::UTC),
                                    QFileDevice::FileModificationTime))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    TestSandbox sandbox;
    QApplication app(argc, argv);
    const QString look = argc == 3 ? QString::fromLatin1(argv[2]) : QString();
    if (argc < 2 || argc > 3
        || !(look.isEmpty() || look == QLatin1String("hover") || look == QLatin1String("press")
             || look == QLatin1String("lock"))) {
        std::fprintf(stderr, "usage: tablepicture ROOT [hover|press|lock]\n");
        return 2;
    }
    const QString root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (!writeTree(root)) {
        std::fprintf(stderr, "tablepicture: cannot write the tree below %s\n", argv[1]);
        return 1;
    }
    // The search leaves out files younger than two seconds: age these.
    SearchClock::setOffsetMsecs(10000);

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCursor::setPos(screen.bottomRight() - QPoint(2, 2));

    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    window.setGeometry(0, 0, 900, 820);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    driver.addFolder(root + QStringLiteral("/A"));
    driver.addFolder(root + QStringLiteral("/B"));
    if (!driver.runToEnd()) {
        std::fprintf(stderr, "tablepicture: the search did not end\n");
        return 1;
    }
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    QCursor::setPos(screen.bottomRight() - QPoint(2, 2));
    const ResultsView *table = driver.results();
    if (!look.isEmpty()) {
        // The middle of the second row's trash cell, where its button is,
        // or of its lock cell.
        const int column = driver.column(look == QLatin1String("lock") ? QStringLiteral("锁定")
                                                                       : QStringLiteral("操作"));
        const QRect cell = table->visualRect(table->model()->index(1, column));
        // The lock box sits at the left of its cell, 5 pixels in, 14 wide.
        const QPoint at = look == QLatin1String("lock")
            ? QPoint(cell.left() + 12, cell.center().y())
            : cell.center();
        const QPoint global = table->viewport()->mapToGlobal(at);
        QCursor::setPos(global);
        QTest::qWait(300);
        if (look == QLatin1String("press")) {
            QWidget *under = QApplication::widgetAt(global);
            if (!under)
                return 1;
            QTest::mousePress(under, Qt::LeftButton, {}, under->mapFromGlobal(global));
        }
    }
    // Let the last layout and paint reach the screen.
    QTest::qWait(500);
    QApplication::processEvents();

    const QRect area(table->mapToGlobal(QPoint(0, 0)), table->size());
    std::printf("%dx%d+%d+%d\n", area.width(), area.height(), area.x(), area.y());
    std::fflush(stdout);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[64];
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    return app.exec();
}
