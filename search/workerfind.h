#ifndef WORKERFIND_H
#define WORKERFIND_H

#include "dupentry.h"
#include "searchsettings.h"

#include <QList>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <mutex>

// One search on a thread of its own. Created by the window per search, given
// the folders and the mode, started, and released by freeWorker after its
// "End Signal". results is shared with the GUI thread's batch take.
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
    void setStopFlag();
    bool stopRequested() const;

    // A copy of results taken under the lock.
    QList<DupEntry> resultsSnapshot() const;

signals:
    void signalRet(MysignalRetType);

protected:
    void run() override;

private:
    friend QList<DupBatchEntry> takeNewEntries(WorkerFind *worker, int limit);

    void sendRet(const QString &type, const QString &msg);
    void runCompAll();
    void runCompFirst();

    std::atomic<bool> stopFlag{false};
    SearchSettings settings;
    QStringList dirPaths;
    QString mode;
    QList<DupEntry> results;
    mutable std::mutex resultsMutex;
};

QList<DupBatchEntry> takeNewEntries(WorkerFind *worker, int limit);
void freeWorker(WorkerFind *worker);

#endif
