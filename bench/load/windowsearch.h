#ifndef WINDOWSEARCH_H
#define WINDOWSEARCH_H

#include "searchcounters.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class MainWindow;
class ModalAnswerer;
class StallMeter;
class WindowDriver;
class WorkerFind;

// What one search through the window did, as seen from the GUI thread.
struct WindowSearchRun
{
    bool ended = false;        // the window released its worker
    double wallMs = 0;         // "查找" pressed to the end notice handled
    double barFullMs = -1;     // "查找" pressed to the progress bar at 100
    qint64 filesCollected = 0;
    qint64 filesStored = 0;
    std::array<qint64, searchStageCount> stageMsecs{};
    int rows = 0;              // rows in the results table at the end
    int notices = 0;           // notice boxes answered during the search
    qint64 peakResidentBytes = -1;

    // Set when a stop was asked for.
    bool stopClicked = false;
    double stopAtMs = -1;      // into the search
    double stageAgeMs = -1;    // how long the stage had run at the click
    double stopLatencyMs = -1; // click to the end notice handled
};

// A shown MainWindow searching through its own buttons, with a stall meter
// running on its event loop for the whole of every search.
class WindowSearch
{
public:
    WindowSearch();
    ~WindowSearch();

    MainWindow &window() { return *mainWindow; }
    StallMeter &meter() { return *stallMeter; }

    // Lists folder in the window through its chooser; false if refused.
    bool addFolder(const QString &folder);
    // Presses "查找" and runs the event loop until the window has handled
    // the end notice. With a stop stage, presses "停止" stopDelayMs after the
    // search is first seen in that stage.
    WindowSearchRun run(SearchStage stopStage = SearchStage::NotStarted, int stopDelayMs = 0,
                        int timeoutMs = 30 * 60 * 1000);
    // Presses "清空" with the stall meter running and lists the folders
    // again; returns how long the press held the event loop, in ms.
    double clearAndRelist();

private:
    struct RunState;

    void pollForStop(RunState &state, SearchStage stopStage, int stopDelayMs);
    void startSearch(RunState &state, SearchStage stopStage);

    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<ModalAnswerer> answerer;
    std::unique_ptr<WindowDriver> driver;
    std::unique_ptr<StallMeter> stallMeter;
    // The search being run; a lookup through the window's children would
    // walk every cell widget of the table at each tick of the meter.
    QPointer<WorkerFind> currentWorker;
    QStringList folders;
};

#endif
