/*
 * Records each notice of a worker and checks it on the thread that sends it, while other threads
 * read the record through the getters.
 */
#include "noticelog.h"

#include "workerfind.h"

#include <QThread>

#include <atomic>
#include <mutex>

// Shared with the connected lambda, which holds its own pointer, so the state stays valid even if
// the NoticeLog goes first.
struct NoticeLog::State
{
    mutable std::mutex mutex;
    QStringList notices;
    QString faults;
    std::atomic<bool> ended{false};
};

NoticeLog::NoticeLog(WorkerFind *worker, Hook hook)
    : state(std::make_shared<State>())
{
    QObject::connect(worker, &WorkerFind::signalRet, worker,
                     [state = state, worker, hook = std::move(hook)](const MysignalRetType &ret) {
        int index = 0;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            // The worker is itself the QThread, so it can be compared directly.
            if (QThread::currentThread() != worker)
                state->faults += QString("notice %1 sent off the worker thread; ").arg(ret.type);
            if (!ret.msg.isEmpty())
                state->faults += QString("notice %1 carries msg '%2'; ").arg(ret.type, ret.msg);
            if (state->ended.load())
                state->faults += QString("notice %1 after End Signal; ").arg(ret.type);
            index = int(state->notices.size());
            state->notices << ret.type;
        }
        // Set only after the notice is recorded: whoever sees endSeen() also finds "End Signal" in
        // notices().
        if (ret.type == "End Signal")
            state->ended.store(true);
        // Called with the mutex released, so a hook may call notices() without a deadlock.
        if (hook)
            hook(worker, index, ret.type);
    }, Qt::DirectConnection);
}

QStringList NoticeLog::notices() const
{
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->notices;
}

bool NoticeLog::endSeen() const
{
    return state->ended.load();
}

QString NoticeLog::faults() const
{
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->faults;
}
