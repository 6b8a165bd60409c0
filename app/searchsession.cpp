#include "searchsession.h"

#include "workerfind.h"

#include <QTimer>

namespace {

SearchProgress progressOf(const SearchFigures &figures, bool sameNameOnly)
{
    SearchProgress progress;
    progress.stage = figures.stage;
    progress.filesCollected = figures.filesCollected;
    progress.bytesDigested = figures.bytesDigested;
    progress.bytesToDigest = figures.bytesToDigest;
    progress.groupsStored = figures.groupsStored;
    progress.filesStored = figures.filesStored;
    progress.sameNameOnly = sameNameOnly;
    return progress;
}

} // namespace

SearchSession::SearchSession(QObject *parent, int rowCap)
    : QObject(parent)
    , cap(rowCap)
    , progressTimer(new QTimer(this))
{
    progressTimer->setInterval(100);
    connect(progressTimer, &QTimer::timeout, this, &SearchSession::showProgress);
}

SearchSession::~SearchSession()
{
    if (!worker)
        return;
    disconnect(worker, nullptr, this, nullptr);
    abandonWorker(worker);
    worker = nullptr;
}

bool SearchSession::start(const QStringList &folders, const QString &mode)
{
    // One worker at a time: every notice handled below works on `worker`.
    if (worker)
        return false;
    run = run.next();
    worker = new WorkerFind(this);
    // Read here too, to know whether the defaults stood in for a damaged file.
    const SettingsReading settingsRead = readSearchSettings();
    worker->setSettings(settingsRead.settings);
    run.end.settingsDamaged = settingsRead.damaged;
    run.sameNameOnly = comparesByName(worker->searchSettings());
    worker->setDirPaths(folders);
    worker->setMode(mode);
    connect(worker, &WorkerFind::signalRet, this,
            [this, number = run.number](const MysignalRetType &ret) { onSignalRet(number, ret); });
    worker->start(QThread::InheritPriority);
    if (!worker->isRunning() && !worker->isFinished()) {
        // The system gave no thread (out of memory or of processes): without
        // one no notice would ever come and the window would wait for ever.
        delete worker;
        worker = nullptr;
        run.state = SessionState::Idle;
        return false;
    }
    progressTimer->start();
    return true;
}

void SearchSession::stop()
{
    if (!worker)
        return;
    // The search itself has ended; only its last rows are still going in.
    if (run.state == SessionState::AddingLastRows) {
        endWithAllRows();
        return;
    }
    // Until the search ends: a read in progress finishes first.
    run.state = SessionState::Stopping;
    worker->setStopFlag();
}

void SearchSession::rowsShown()
{
    run.rowsWaiting = false;
    // Releasing a large search takes a while of its own: on the next turn.
    if (worker && run.state == SessionState::AddingLastRows)
        QTimer::singleShot(0, this, &SearchSession::endAddedSearch);
}

void SearchSession::forgetRows()
{
    if (!worker)
        return;
    run.rowsWaiting = false;
    run.end.rowsForgotten = true;
    // The end notice was waiting for the rows just dropped.
    if (run.state == SessionState::AddingLastRows)
        finish(Release::Wait);
    // Otherwise it runs on, for "终止" to end as any search, but nothing it
    // finds reaches the window: its later rows would look like the results
    // of the folders listed next.
}

void SearchSession::abandon()
{
    if (!worker)
        return;
    worker->setStopFlag();
    finish(Release::LetGo);
}

void SearchSession::onSignalRet(quint64 searchNumber, const MysignalRetType &ret)
{
    // Notices still queued from a search that was let go of, which may come
    // after the next search has started.
    if (!worker || searchNumber != run.number)
        return;
    if (ret.type != QLatin1String("progress")) {
        // A stop is answered at once, with every row still waiting; otherwise
        // the search's last rows go in a slice at a time before it ends.
        if (run.state == SessionState::Stopping) {
            endWithAllRows();
            return;
        }
        run.state = SessionState::AddingLastRows;
        // The last rows may have just gone in with the last notice.
        if (!run.rowsWaiting)
            QTimer::singleShot(0, this, &SearchSession::endAddedSearch);
        return;
    }
    emit noticed();
    takeRows();
}

// The entries stored since the last take, up to the cap on the rows the
// table holds.
void SearchSession::takeRows()
{
    if (run.rowCapReached || run.end.rowsForgotten)
        return;
    QList<DupEntry> entries = worker->entriesFrom(run.taken);
    const qsizetype room = cap - run.taken;
    const bool capped = entries.size() > room;
    if (capped) {
        entries.resize(room);
        worker->setStopFlag();
        run.rowCapReached = true;
    }
    if (!entries.isEmpty()) {
        QList<DupBatchEntry> rows;
        rows.reserve(entries.size());
        for (DupEntry &entry : entries) {
            DupBatchEntry element;
            element.row = qint32(run.taken);
            element.entry = std::move(entry);
            rows.append(std::move(element));
            ++run.taken;
        }
        run.rowsWaiting = true;
        emit rowsReady(rows);
    }
    // Its receiver may show a notice, whose event loop may end the search:
    // this comes last, and not for a search that ended meanwhile.
    if (capped && worker)
        emit rowCapReached();
}

void SearchSession::endWithAllRows()
{
    run.state = SessionState::AddingLastRows;
    emit allRowsDue();
    // The row cap's notice, shown with the last rows, may have ended it.
    if (worker)
        finish(Release::Wait);
}

void SearchSession::endAddedSearch()
{
    // A stop, a clear or a close may have ended it since.
    if (worker && run.state == SessionState::AddingLastRows && !run.rowsWaiting)
        finish(Release::Wait);
}

void SearchSession::finish(Release release)
{
    progressTimer->stop();
    run.state = SessionState::Idle;
    run.end.outcome = worker->ranOutOfMemory() ? SearchOutcome::OutOfMemory
        : run.rowCapReached                    ? SearchOutcome::RowCapReached
        : worker->stopRequested()              ? SearchOutcome::Stopped
                                               : SearchOutcome::Completed;
    const SearchFigures figures = worker->figures();
    run.end.unreadable = figures.filesUnreadable;
    run.end.undecodable = figures.namesUndecodable;
    run.end.unreadableFolders = figures.foldersUnreadable;
    run.end.justCreated = figures.itemsJustCreated;
    WorkerFind *ended = worker;
    worker = nullptr;
    if (release == Release::Wait) {
        // Its end notice was its last act: the wait is short.
        freeWorker(ended);
    } else {
        // Its notices still queued must not reach the next search.
        disconnect(ended, nullptr, this, nullptr);
        abandonWorker(ended);
    }
    emit finished(run.end);
}

void SearchSession::showProgress()
{
    if (!worker || run.state == SessionState::Stopping || run.end.rowsForgotten)
        return;
    SearchProgress progress = progressOf(worker->figures(), run.sameNameOnly);
    // The engine sorts again after its digests; the text never steps back.
    if (int(progress.stage) < int(run.shownStage))
        progress.stage = run.shownStage;
    run.shownStage = progress.stage;
    emit progressChanged(progress);
}
