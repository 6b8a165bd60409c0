#ifndef ENGINERUN_H
#define ENGINERUN_H

#include "noticelog.h"
#include "referencesearch.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class WorkerFind;

// One real WorkerFind run, its notices recorded by a NoticeLog.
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

    bool endSeen() const { return log->endSeen(); }
    // See NoticeLog::faults().
    QString noticeFaults() const { return log->faults(); }

private:
    WorkerFind *w = nullptr;
    std::unique_ptr<NoticeLog> log;
};

SearchOutcome runEngine(const SearchJob &job, QString *noticeFaults = nullptr);

#endif
