/*
 * Runs whole searches through the real window's buttons and measures them from the GUI thread.
 * run() builds a RunState, queues startSearch() and enters a local event loop; startSearch()
 * presses the button and hooks the worker the window made, and the worker's destruction or the
 * timeout ends the loop. When a stop stage is given, a polling timer watches the worker and
 * presses the stop button. Times come from the run state's one clock, while the worker's own
 * figures arrive through a shared struct filled on its thread.
 */
#include "windowsearch.h"

#include "mainwindow.h"
#include "modalanswerer.h"
#include "procmemory.h"
#include "stallmeter.h"
#include "windowdriver.h"
#include "workerfind.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include "resultsview.h"
#include <QTimer>

// What one run keeps while its event loop runs.
struct WindowSearch::RunState
{
    WindowSearchRun result;
    // Written on the worker thread as it sends its end notice; read on the
    // GUI thread only after that notice has been handled.
    std::shared_ptr<SearchFigures> endFigures = std::make_shared<SearchFigures>();
    // Also the context object of the run's connections, so the callbacks that hold a reference to
    // this state are dropped with it.
    QEventLoop loop;
    QElapsedTimer clock;
    // Both are readings of clock in nanoseconds, -1 until the event has happened.
    qint64 stageSeenNs = -1;
    qint64 stopAtNs = -1;
    QTimer stopPoll;
};

double WindowSearch::clearAndRelist()
{
    QElapsedTimer clock;
    stallMeter->start();
    clock.start();
    driver->button("clearBtn")->click();
    // Taken before the loop below, so the 50 ms wait is not part of the figure returned.
    const double ms = clock.nsecsElapsed() / 1e6;
    // Let the event loop do what the press left for it, under the meter.
    QEventLoop loop;
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
    stallMeter->stop();
    // Goes to the driver and not to this class's addFolder(), which would append to the very list
    // being walked.
    for (const QString &folder : std::as_const(folders))
        driver->addFolder(folder);
    return ms;
}

// The driver is built from the window and the answerer, so both must stay declared before it in
// the class.
WindowSearch::WindowSearch()
    : mainWindow(std::make_unique<MainWindow>())
    , answerer(std::make_unique<ModalAnswerer>())
    , driver(std::make_unique<WindowDriver>(*mainWindow, *answerer))
    , stallMeter(std::make_unique<StallMeter>(10))
{
    mainWindow->resize(1280, 800);
    mainWindow->show();
    stallMeter->setProbe([this] {
        const ResultsView *table = driver->results();
        return QStringLiteral("%1, %2 rows")
            .arg(
                QLatin1String(currentWorker ? searchStageKey(currentWorker->stage()) : "no search"))
            .arg(table ? table->rowCount() : -1);
    });
}

// Defined here because unique_ptr needs the complete types to delete them, and the header only
// declares them.
WindowSearch::~WindowSearch() = default;

bool WindowSearch::addFolder(const QString &folder)
{
    const int before = mainWindow->searchFolders().size();
    driver->addFolder(folder);
    // Only a list grown by exactly one counts as accepted, and only such folders are remembered
    // for clearAndRelist().
    if (mainWindow->searchFolders().size() != before + 1)
        return false;
    folders << folder;
    return true;
}

// Presses "停止" once the search has been in stopStage for stopDelayMs.
void WindowSearch::pollForStop(RunState &state, SearchStage stopStage, int stopDelayMs)
{
    QPushButton *stopBtn = driver->button("stopBtn");
    state.stopPoll.setTimerType(Qt::PreciseTimer);
    state.stopPoll.setInterval(1);
    QObject::connect(&state.stopPoll, &QTimer::timeout, &state.loop,
                     [this, &state, stopStage, stopDelayMs, stopBtn] {
                         // Null until startSearch() has found the worker, and again once the
                         // worker is destroyed.
                         if (!currentWorker)
                             return;
                         const qint64 now = state.clock.nsecsElapsed();
                         if (currentWorker->stage() != stopStage)
                             return;
                         if (state.stageSeenNs < 0)
                             state.stageSeenNs = now;
                         // With a delay of 20, a stage first seen at 100 ms brings no press before
                         // 120 ms; a disabled button puts it off to a later tick.
                         if (now - state.stageSeenNs < qint64(stopDelayMs) * 1000000
                             || !stopBtn->isEnabled())
                             return;
                         // Stopped ahead of the click, so there is one press even if handling it
                         // lets timers fire.
                         state.stopPoll.stop();
                         state.result.stopClicked = true;
                         state.result.stageAgeMs = (now - state.stageSeenNs) / 1e6;
                         state.stopAtNs = state.clock.nsecsElapsed();
                         stopBtn->click();
                     });
}

// Presses "查找" and follows the worker the window made to its end.
void WindowSearch::startSearch(RunState &state, SearchStage stopStage)
{
    ProcMemory::resetPeak();
    state.clock.start();
    driver->button("runBtn")->click();
    currentWorker = driver->runningWorker();
    // No worker means no search began: the loop ends at once and ended stays false.
    if (!currentWorker) {
        state.loop.quit();
        return;
    }
    // The direct connection copies the figures on the emitting thread, while the worker still
    // exists. The lambda shares ownership of the struct, so an end notice that comes after a
    // timeout still has somewhere to write.
    QObject::connect(
        currentWorker, &WorkerFind::signalRet, currentWorker,
        [worker = currentWorker.data(), figures = state.endFigures](const MysignalRetType &ret) {
            if (ret.type == QLatin1String("End Signal"))
                *figures = worker->figures();
        },
        Qt::DirectConnection);
    // Sent from the worker's destructor, which the window runs while it
    // handles the end notice.
    QObject::connect(currentWorker, &QObject::destroyed, &state.loop, [&state] {
        const qint64 now = state.clock.nsecsElapsed();
        state.result.ended = true;
        state.result.wallMs = now / 1e6;
        if (state.stopAtNs >= 0) {
            state.result.stopAtMs = state.stopAtNs / 1e6;
            state.result.stopLatencyMs = (now - state.stopAtNs) / 1e6;
        }
        state.loop.quit();
    });
    if (stopStage != SearchStage::NotStarted)
        state.stopPoll.start();
}

WindowSearchRun WindowSearch::run(SearchStage stopStage, int stopDelayMs, int timeoutMs)
{
    RunState state;
    const int noticesBefore = answerer->seenCount();
    pollForStop(state, stopStage, stopDelayMs);

    QProgressBar *bar = driver->progress();
    const QMetaObject::Connection barFull =
        QObject::connect(bar, &QProgressBar::valueChanged, &state.loop, [&](int value) {
            // Keeps the first arrival at the maximum only, and ignores changes made before the
            // clock was started.
            if (value == bar->maximum() && state.result.barFullMs < 0 && state.clock.isValid())
                state.result.barFullMs = state.clock.nsecsElapsed() / 1e6;
        });

    // A run that times out returns with ended still false.
    QTimer::singleShot(timeoutMs, &state.loop, &QEventLoop::quit);
    // Queued so that the press happens inside the running loop and under the meter; a quit() made
    // before exec() would be lost.
    QTimer::singleShot(0, &state.loop, [&] { startSearch(state, stopStage); });

    stallMeter->start();
    state.loop.exec();
    stallMeter->stop();
    state.stopPoll.stop();
    QObject::disconnect(barFull);
    currentWorker.clear();

    WindowSearchRun &result = state.result;
    result.peakResidentBytes = ProcMemory::peakResidentBytes();
    result.filesCollected = state.endFigures->filesCollected;
    result.filesStored = state.endFigures->filesStored;
    result.stageMsecs = state.endFigures->stageMsecs;
    result.rows = driver->results()->rowCount();
    result.notices = answerer->seenCount() - noticesBefore;
    return result;
}
