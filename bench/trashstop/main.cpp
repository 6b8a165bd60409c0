// Starts "将所有未锁定的文件移入回收站" on N pairs in a shown results table
// while each move to the bin takes --delay-ms (the bin's move hook sleeps, as
// on a slow disk), presses "终止" --stop-after-ms into it and prints the
// longest stall of the event loop from the press to the end of the move, how
// long the move went on after the press and how many files moved after it.
// --quit lets go of the move and destroys it as the window's end does,
// instead of "终止". Files and bin live in a temporary folder of --dir (the
// current folder by default); HOME and XDG_DATA_HOME point into it.
#include "binmovehook.h"
#include "fileentry.h"
#include "resultsmodel.h"
#include "resultsview.h"
#include "resulttrashcontroller.h"
#include "stallmeter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <memory>

namespace {

struct Options
{
    int pairs = 40;
    int delayMs = 500;
    int stopAfterMs = 1200;
    bool quit = false;
    QString dir = QDir::currentPath();
};

bool parse(const QStringList &args, Options *options)
{
    for (int i = 1; i < args.size(); ++i) {
        const QString &arg = args[i];
        bool ok = i + 1 < args.size();
        if (arg == QLatin1String("--pairs") && ok)
            options->pairs = args[++i].toInt(&ok);
        else if (arg == QLatin1String("--delay-ms") && ok)
            options->delayMs = args[++i].toInt(&ok);
        else if (arg == QLatin1String("--stop-after-ms") && ok)
            options->stopAfterMs = args[++i].toInt(&ok);
        else if (arg == QLatin1String("--dir") && ok)
            options->dir = args[++i];
        else if (arg == QLatin1String("--quit"))
            options->quit = ok = true;
        else
            ok = false;
        if (!ok || options->pairs <= 0 || options->delayMs < 0 || options->stopAfterMs < 0)
            return false;
    }
    return true;
}

std::atomic<int> hookDelayMs{0};
std::atomic<int> movesStarted{0};
std::atomic<bool> pressed{false};
std::atomic<int> startedAfterPress{0};

void slowMove(const QString &)
{
    movesStarted.fetch_add(1);
    if (pressed.load())
        startedAfterPress.fetch_add(1);
    QThread::msleep(static_cast<unsigned long>(hookDelayMs.load()));
}

void answerNotices(QString *last)
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || box->buttons().isEmpty())
        return;
    if (QAbstractButton *yes = box->button(QMessageBox::Yes)) {
        yes->click();
        return;
    }
    *last = box->text();
    box->buttons().first()->click();
}

// Writes the pairs under root, "a" the first folder and "b" the copies, and
// shows them in model; copies gets the paths of the copies. False when a
// file cannot be written.
bool fillPairs(const QString &root, int pairs, ResultsModel *model, QStringList *copies)
{
    QList<DupEntry> entries;
    for (int pair = 0; pair < pairs; ++pair) {
        for (const char *side : {"a", "b"}) {
            const QString path = root + QStringLiteral("/%1/f%2").arg(side).arg(pair);
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly)
                || file.write("pair " + QByteArray::number(pair)) <= 0)
                return false;
            file.close();
            entries << entryOfFile(path, *side == 'a');
            if (*side == 'b')
                *copies << path;
        }
    }
    model->insertEntries(0, entries);
    return true;
}

// The event loop's stalls from the press on, and when the move ended after it.
struct PressFigures
{
    StallMeter meter{5};
    QElapsedTimer sincePress;
    double endMs = -1;
};

// Notes the end of the move after the press, and presses "终止" (or lets go
// of the move and destroys it, as the window's end does) when press fires.
void connectPress(QTimer *press, QObject *context,
                  std::unique_ptr<ResultTrashController> &controller, const Options &options,
                  PressFigures *figures)
{
    QObject::connect(controller.get(), &ResultTrashController::busyChanged, context,
                     [figures](bool busy) {
                         if (!busy && pressed.load() && figures->endMs < 0) {
                             figures->endMs = double(figures->sincePress.nsecsElapsed()) / 1e6;
                             figures->meter.stop();
                         }
                     });
    press->setSingleShot(true);
    press->setInterval(options.stopAfterMs);
    QObject::connect(press, &QTimer::timeout, context, [&controller, &options, figures] {
        figures->sincePress.start();
        figures->meter.start();
        pressed = true;
        if (!options.quit) {
            controller->stop();
            return;
        }
        controller->forget();
        controller.reset();
        figures->endMs = double(figures->sincePress.nsecsElapsed()) / 1e6;
    });
}

// Serves the event loop until the press and the move's end, then, for a
// move that still has its controller, until its closing notice.
void waitForTheEnd(const std::unique_ptr<ResultTrashController> &controller, const QString &closing)
{
    QElapsedTimer guard;
    guard.start();
    while ((!pressed.load() || (controller && controller->isBusy())) && guard.elapsed() < 600000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (controller) {
        // The closing notice.
        QElapsedTimer wait;
        wait.start();
        while (closing.isEmpty() && wait.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

void printFigures(const Options &options, const PressFigures &figures, const QStringList &copies,
                  const QString &closing)
{
    int inPlace = 0;
    for (const QString &copy : copies)
        inPlace += QFile::exists(copy) ? 1 : 0;
    std::printf("trashstop: %d pairs, %d ms per move, %s %d ms into the move\n", options.pairs,
                options.delayMs, options.quit ? "window's end" : "终止", options.stopAfterMs);
    std::printf("  longest stall after the press: %.1f ms\n", figures.meter.longestMs());
    std::printf("  move ended %.1f ms after the press\n", figures.endMs);
    std::printf("  moves started before the press: %d, after it: %d; copies still in place: %d\n",
                movesStarted.load() - startedAfterPress.load(), startedAfterPress.load(), inPlace);
    if (!closing.isEmpty())
        std::printf("  closing notice: %s\n", qPrintable(QString(closing).replace('\n', " / ")));
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Options options;
    if (!parse(app.arguments(), &options)) {
        std::fprintf(stderr,
                     "usage: trashstopbench [--pairs N] [--delay-ms MS] "
                     "[--stop-after-ms MS] [--quit] [--dir FOLDER]\n");
        return 2;
    }
    QTemporaryDir root(QDir(options.dir).filePath("trashstop-XXXXXX"));
    if (!root.isValid())
        return 1;
    qputenv("HOME", QFile::encodeName(root.path() + "/home"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root.path() + "/home/data"));
    QDir().mkpath(root.path() + "/a");
    QDir().mkpath(root.path() + "/b");

    ResultsView table;
    ResultsModel *model = table.resultsModel();
    auto controller = std::make_unique<ResultTrashController>(model, nullptr);
    QStringList copies;
    if (!fillPairs(root.path(), options.pairs, model, &copies))
        return 1;
    table.resize(1100, 700);
    table.show();
    QApplication::processEvents();

    QString closing;
    QTimer answerer;
    answerer.setInterval(5);
    QObject::connect(&answerer, &QTimer::timeout, &answerer,
                     [&closing] { answerNotices(&closing); });
    answerer.start();
    hookDelayMs = options.delayMs;
    setBinMoveHook(&slowMove);

    PressFigures figures;
    QTimer press;
    connectPress(&press, &table, controller, options, &figures);
    controller->trashUnlocked();
    press.start();
    waitForTheEnd(controller, closing);
    figures.meter.stop();
    setBinMoveHook(nullptr);
    printFigures(options, figures, copies, closing);
    return 0;
}
