#ifndef NOTICELOG_H
#define NOTICELOG_H

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class WorkerFind;

// The notices of one worker, recorded on the worker thread as they are sent
// (direct connection), so their order is exactly the sending order. Every
// harness that runs a worker records them through this.
class NoticeLog
{
public:
    // Runs on the worker thread right after each notice is recorded, with the
    // notice's 0-based index.
    using Hook = std::function<void(WorkerFind *worker, int index, const QString &type)>;

    // Connect before the worker starts.
    explicit NoticeLog(WorkerFind *worker, Hook hook = {});

    QStringList notices() const;
    bool endSeen() const;
    // Anything odd about the notices themselves (wrong thread, a text in msg,
    // a notice after "End Signal"); empty when all is well.
    QString faults() const;

private:
    struct State;
    std::shared_ptr<State> state;
};

#endif
