#ifndef WINDOWDRIVER_H
#define WINDOWDRIVER_H

#include "cellcontrol.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

class MainWindow;
class ModalAnswerer;
class QProgressBar;
class QPushButton;
class QTableWidget;
class ResultsView;
class WorkerFind;

// Works a MainWindow through its widgets as a user would, and reads back what
// the results table shows.
class WindowDriver
{
public:
    WindowDriver(MainWindow &window, ModalAnswerer &answerer);

    QPushButton *button(const char *name) const;
    ResultsView *results() const;
    QTableWidget *folders() const;
    QProgressBar *progress() const;

    // Picks folder in the folder chooser, which a timer answers; the chooser
    // is then forgotten by the answerer, so only notices are counted.
    void addFolder(const QString &folder);
    // Presses the "删除" button of the folder table's row showing folder.
    bool removeFolder(const QString &folder);
    // The running search, or null once the window has released it.
    WorkerFind *runningWorker() const;
    // Rows the window took from a search and has not put into the table yet.
    bool rowsWaiting() const;
    // Until the window has released its worker and put in every row it took.
    bool waitForEnd(int timeoutMs = 30000) const;
    // Presses "查找" and waits for the end of the search.
    bool runToEnd();
    // Files are going to the bin or coming back.
    bool controllerBusy() const;

    // Results columns, found by their header labels.
    int column(const QString &headerLabel) const;
    CellControl lockBox(int row) const;
    CellControl detailsButton(int row) const;
    CellControl trashButton(int row) const;
    // The text of the cell under headerLabel, as shown.
    QString cellText(int row, const QString &headerLabel) const;
    // The path its cell shows, in the form the program keeps.
    QString pathAt(int row) const;

    // One line per row: role, group colour, path relative to root, file name,
    // time. The role is "H" for a locked row whose trash button
    // is disabled, "M" for an unlocked one whose button is enabled, anything
    // else spelled out.
    QString describeRow(int row, const QString &root) const;
    QStringList describeRows(const QString &root, int from = 0) const;
    // The rows holding their controls and path, with the file name matching
    // the path: none left half-built by a batch.
    bool rowsComplete() const;

private:
    MainWindow &window;
    ModalAnswerer &answerer;
};

// Holds the worker thread of the search just started at its first notice of
// the grouping stage, after the window was sent that notice, until released
// or asked to stop. Create it right after pressing "查找": the notice comes
// long after the folder walk.
class SearchHold
{
public:
    explicit SearchHold(WorkerFind *worker);
    ~SearchHold();

    bool holding() const;
    void release();

private:
    struct State
    {
        std::atomic<bool> fired{false};
        std::atomic<bool> holding{false};
        std::mutex mutex;
        std::condition_variable wake;
        bool released = false; // under mutex
    };
    std::shared_ptr<State> state;
};

// While it lives, the window puts the rows of a search into the table one per
// turn of the event loop, so that a test can act between them.
class OneRowPerTurn
{
public:
    OneRowPerTurn();
    ~OneRowPerTurn();
    OneRowPerTurn(const OneRowPerTurn &) = delete;
    OneRowPerTurn &operator=(const OneRowPerTurn &) = delete;

private:
    int savedBudget;
};

// Threads of this process now, idle threads of the toolkit's pool not
// counted; -1 where that cannot be read.
int processThreadCount();

// Writes count pairs of equal 10-byte files into folder, g0000-a.txt and
// g0000-b.txt onwards; names sort pair by pair.
bool writePairs(const QString &folder, int count);

// Writes set.conf for searches that compare file names, not contents.
bool saveNameSearchSettings();

#endif
