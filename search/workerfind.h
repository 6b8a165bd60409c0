#ifndef WORKERFIND_H
#define WORKERFIND_H

#include "dupentry.h"
#include "searchcounters.h"
#include "searchmode.h"
#include "searchsettings.h"

#include <QDeadlineTimer>
#include <QList>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

class SearchEngine;

// One search on a thread of its own. Created per search, given the folders
// and the mode, started, and released by freeWorker after its "End Signal".
// results is shared with the GUI thread, which takes entries by position.
class WorkerFind : public QThread
{
    Q_OBJECT

public:
    explicit WorkerFind(QObject *parent = nullptr);
    ~WorkerFind() override;

    void setDirPaths(const QStringList &paths);
    void setMode(const QString &mode);
    // Replaces the settings loaded from set.conf (headless tools and tests).
    void setSettings(const SearchSettings &settings);
    const SearchSettings &searchSettings() const { return settings; }
    void setStopFlag();
    bool stopRequested() const;
    // Whether an allocation failed in the search, which then stopped: what
    // it stored before stands, but it is not all there is.
    bool ranOutOfMemory() const;

    // A copy of results taken under the lock.
    QList<DupEntry> resultsSnapshot() const;
    // The entries from position first on, in order. Entries are only ever
    // appended, a whole group at a time, so a reader that keeps count of
    // what it has taken gets each entry once and never half a group.
    QList<DupEntry> entriesFrom(qsizetype first) const;

    // Where the search is, cheap to read from any thread while it runs.
    SearchStage stage() const;
    // Its figures so far, cheap to read from any thread while it runs.
    SearchFigures figures() const;

signals:
    void signalRet(MysignalRetType);

protected:
    void run() override;

private:
    void sendRet(const QString &type, const QString &msg);
    void search(SearchMode searchMode);
    void endUnknownMode();
    // Stores head and members (positions, in the order to store) at once, so
    // a batch take sees a group whole or not at all.
    void storeGroup(const SearchEngine &engine, const std::vector<qint32> &group,
                    const std::vector<qint32> &links);
    void finish();

    std::atomic<bool> stopFlag{false};
    std::atomic<bool> outOfMemory{false};
    SearchSettings settings;
    QStringList dirPaths;
    // Empty for a mode string that names none.
    std::optional<SearchMode> mode;
    QList<DupEntry> results;
    mutable std::mutex resultsMutex;
    SearchCounters counters;
};

void freeWorker(WorkerFind *worker);

// Lets go of a search no one waits for any more (the window is closing): it
// is asked to stop and deletes itself once its thread has ended, which a
// read that never returns (a dead network share) can put off for good. The
// search writes nothing, so nothing is lost if the process ends first.
// GUI thread only, as is the next.
void abandonWorker(WorkerFind *worker);
// Waits until deadline for the searches let go of to end, and deletes
// those that did; false when one still runs.
bool endAbandonedWorkers(QDeadlineTimer deadline);

#endif
