#ifndef ENGINERUN_H
#define ENGINERUN_H

#include "referencesearch.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>

class WorkerFind;

// One real WorkerFind run. Notices are recorded on the worker thread as they
// are sent (direct connection), so their order is exactly the sending order.
class EngineRun
{
public:
    explicit EngineRun(const SearchJob &job);
    ~EngineRun();
    EngineRun(const EngineRun &) = delete;
    EngineRun &operator=(const EngineRun &) = delete;

    // Called on the worker thread after each notice is recorded, with its
    // 0-based index; set before start().
    std::function<void(WorkerFind *worker, int index, const QString &type)> onNotice;

    WorkerFind *worker() const { return w; }
    void start();
    // Waits for the thread, keeps resultsSnapshot() and releases the worker.
    SearchOutcome finish();

    bool endSeen() const { return ended.load(); }
    // Anything odd about the notices themselves (wrong thread, a text in msg,
    // a notice after "End Signal"); empty when all is well.
    QString noticeFaults() const;

private:
    WorkerFind *w = nullptr;
    mutable std::mutex noticeMutex;
    QStringList notices;
    QString faults;
    std::atomic<bool> ended{false};
};

SearchOutcome runEngine(const SearchJob &job, QString *noticeFaults = nullptr);

#endif
