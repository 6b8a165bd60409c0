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

namespace {

struct StageName
{
    SearchStage stage;
    const char *name;
};

constexpr StageName stageNames[] = {
    {SearchStage::NotStarted, "start"}, {SearchStage::Walking, "walk"},
    {SearchStage::Sorting, "sort"},     {SearchStage::Sampling, "sample"},
    {SearchStage::Digesting, "digest"}, {SearchStage::Grouping, "group"},
    {SearchStage::Finished, "end"},
};

// Written on the worker thread as it sends its end notice; read on the GUI
// thread only after that notice has been handled.
struct EndFigures
{
    qint64 filesCollected = 0;
    qint64 filesStored = 0;
    std::array<qint64, searchStageCount> stageMsecs{};
};

} // namespace

double WindowSearch::clearAndRelist()
{
    QElapsedTimer clock;
    stallMeter->start();
    clock.start();
    driver->button("clearBtn")->click();
    const double ms = clock.nsecsElapsed() / 1e6;
    // Let the event loop do what the press left for it, under the meter.
    QEventLoop loop;
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
    stallMeter->stop();
    for (const QString &folder : std::as_const(folders))
        driver->addFolder(folder);
    return ms;
}

const char *stageName(SearchStage stage)
{
    for (const StageName &s : stageNames) {
        if (s.stage == stage)
            return s.name;
    }
    return "?";
}

bool stageFromName(const QString &name, SearchStage *stage)
{
    for (const StageName &s : stageNames) {
        if (name == QLatin1String(s.name)) {
            *stage = s.stage;
            return true;
        }
    }
    return false;
}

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
            .arg(QLatin1String(currentWorker ? stageName(currentWorker->stage()) : "no search"))
            .arg(table ? table->rowCount() : -1);
    });
}

WindowSearch::~WindowSearch() = default;

bool WindowSearch::addFolder(const QString &folder)
{
    const int before = mainWindow->searchFolders().size();
    driver->addFolder(folder);
    if (mainWindow->searchFolders().size() != before + 1)
        return false;
    folders << folder;
    return true;
}

WindowSearchRun WindowSearch::run(SearchStage stopStage, int stopDelayMs, int timeoutMs)
{
    WindowSearchRun result;
    auto figures = std::make_shared<EndFigures>();
    const int noticesBefore = answerer->seenCount();
    QPushButton *runBtn = driver->button("runBtn");
    QPushButton *stopBtn = driver->button("stopBtn");

    QEventLoop loop;
    QElapsedTimer clock;
    qint64 stageSeenNs = -1;
    qint64 stopAtNs = -1;

    QTimer stopPoll;
    stopPoll.setTimerType(Qt::PreciseTimer);
    stopPoll.setInterval(1);
    QObject::connect(&stopPoll, &QTimer::timeout, &loop, [&] {
        if (!currentWorker)
            return;
        const qint64 now = clock.nsecsElapsed();
        if (currentWorker->stage() != stopStage)
            return;
        if (stageSeenNs < 0)
            stageSeenNs = now;
        if (now - stageSeenNs < qint64(stopDelayMs) * 1000000 || !stopBtn->isEnabled())
            return;
        stopPoll.stop();
        result.stopClicked = true;
        result.stageAgeMs = (now - stageSeenNs) / 1e6;
        stopAtNs = clock.nsecsElapsed();
        stopBtn->click();
    });

    QProgressBar *bar = driver->progress();
    const QMetaObject::Connection barFull =
        QObject::connect(bar, &QProgressBar::valueChanged, &loop, [&](int value) {
            if (value == bar->maximum() && result.barFullMs < 0 && clock.isValid())
                result.barFullMs = clock.nsecsElapsed() / 1e6;
        });

    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    QTimer::singleShot(0, &loop, [&] {
        ProcMemory::resetPeak();
        clock.start();
        runBtn->click();
        currentWorker = driver->runningWorker();
        if (!currentWorker) {
            loop.quit();
            return;
        }
        QObject::connect(
            currentWorker, &WorkerFind::signalRet, currentWorker,
            [worker = currentWorker.data(), figures](const MysignalRetType &ret) {
                if (ret.type != QLatin1String("End Signal"))
                    return;
                figures->filesCollected = worker->filesCollected();
                figures->filesStored = worker->filesStored();
                for (int s = 0; s < searchStageCount; ++s)
                    figures->stageMsecs[size_t(s)] = worker->stageMsecs(SearchStage(s));
            },
            Qt::DirectConnection);
        // Sent from the worker's destructor, which the window runs while it
        // handles the end notice.
        QObject::connect(currentWorker, &QObject::destroyed, &loop, [&] {
            const qint64 now = clock.nsecsElapsed();
            result.ended = true;
            result.wallMs = now / 1e6;
            if (stopAtNs >= 0) {
                result.stopAtMs = stopAtNs / 1e6;
                result.stopLatencyMs = (now - stopAtNs) / 1e6;
            }
            loop.quit();
        });
        if (stopStage != SearchStage::NotStarted)
            stopPoll.start();
    });

    stallMeter->start();
    loop.exec();
    stallMeter->stop();
    stopPoll.stop();
    QObject::disconnect(barFull);
    currentWorker.clear();

    result.peakResidentBytes = ProcMemory::peakResidentBytes();
    result.filesCollected = figures->filesCollected;
    result.filesStored = figures->filesStored;
    result.stageMsecs = figures->stageMsecs;
    result.rows = driver->results()->rowCount();
    result.notices = answerer->seenCount() - noticesBefore;
    return result;
}
