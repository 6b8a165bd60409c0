/*
 * Runs one search job on a real worker: construct, set onNotice, start() and finish(), which may
 * be called once.
 */
#include "enginerun.h"

#include "workerfind.h"

EngineRun::EngineRun(const SearchJob &job)
    : w(new WorkerFind(nullptr))
{
    w->setDirPaths(job.dirPaths);
    w->setMode(job.mode);
    w->setSettings(job.settings);
    // Looks at onNotice afresh for each notice, so it can be set after construction.
    log = std::make_unique<NoticeLog>(w, [this](WorkerFind *worker, int index, const QString &type) {
        if (onNotice)
            onNotice(worker, index, type);
    });
}

EngineRun::~EngineRun()
{
    // finish() leaves w null, so this stops and frees only a run that was not finished.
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
    // The snapshot is complete only once the thread has ended.
    w->wait();
    out.results = w->resultsSnapshot();
    freeWorker(w);
    w = nullptr;
    out.notices = log->notices();
    return out;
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
