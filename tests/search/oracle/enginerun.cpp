#include "enginerun.h"

#include "workerfind.h"

#include <QThread>

EngineRun::EngineRun(const SearchJob &job)
    : w(new WorkerFind(nullptr))
{
    w->setDirPaths(job.dirPaths);
    w->setMode(job.mode);
    w->setSettings(job.settings);
    // The handler keeps its own copy of the pointer: finish() clears w while
    // nothing orders that against this thread's last notice for the checker.
    WorkerFind *const worker = w;
    QObject::connect(w, &WorkerFind::signalRet, w, [this, worker](MysignalRetType ret) {
        int index = 0;
        {
            std::lock_guard<std::mutex> lock(noticeMutex);
            if (QThread::currentThread() != worker)
                faults += QString("notice %1 sent off the worker thread; ").arg(ret.type);
            if (!ret.msg.isEmpty())
                faults += QString("notice %1 carries msg '%2'; ").arg(ret.type, ret.msg);
            if (ended.load())
                faults += QString("notice %1 after End Signal; ").arg(ret.type);
            index = notices.size();
            notices << ret.type;
        }
        if (ret.type == "End Signal")
            ended.store(true);
        if (onNotice)
            onNotice(worker, index, ret.type);
    }, Qt::DirectConnection);
}

EngineRun::~EngineRun()
{
    if (w) {
        w->setStopFlag();
        freeWorker(w);
    }
}

void EngineRun::start()
{
    w->start();
}

SearchOutcome EngineRun::finish()
{
    SearchOutcome out;
    w->wait();
    out.results = w->resultsSnapshot();
    freeWorker(w);
    w = nullptr;
    std::lock_guard<std::mutex> lock(noticeMutex);
    out.notices = notices;
    return out;
}

QString EngineRun::noticeFaults() const
{
    std::lock_guard<std::mutex> lock(noticeMutex);
    return faults;
}

SearchOutcome runEngine(const SearchJob &job, QString *noticeFaults)
{
    EngineRun run(job);
    run.start();
    SearchOutcome out = run.finish();
    if (noticeFaults)
        *noticeFaults = run.noticeFaults();
    return out;
}
