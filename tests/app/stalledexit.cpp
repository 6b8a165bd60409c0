// The program as its main() runs it, over a disk whose reads never return:
// it searches the folder given, presses "终止" once a read hangs, writes
// "closing" and presses "退出". The test times the process from "closing".
#include "mainwindow.h"
#include "modalanswerer.h"
#include "programend.h"
#include "searchclock.h"
#include "stalledreads.h"
#include "windowdriver.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2)
        return 3;
    const QString folder = QFile::decodeName(argv[1]);
    // The test's fixture was made a moment ago.
    SearchClock::setOffsetMsecs(10000);
    // Never released: only the end of the process ends the read.
    StalledReads stall;
    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    window.show();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &window, [&] {
        if (!stall.stalled() || !driver.button("stopBtn")->isEnabled())
            return;
        poll.stop();
        driver.button("stopBtn")->click();
        std::puts("closing");
        std::fflush(stdout);
        driver.button("pushButton_5")->click();
    });
    QTimer::singleShot(0, &window, [&] {
        driver.addFolder(folder);
        driver.button("runBtn")->click();
        poll.start(10);
    });
    return endProgram(app.exec());
}
