#ifndef SEARCHSESSION_H
#define SEARCHSESSION_H

#include "dupentry.h"
#include "progresstext.h"
#include "searchrun.h"

#include <QList>
#include <QObject>
#include <QStringList>

class QTimer;
class WorkerFind;

// One search at a time between the window and the engine: it starts the
// worker, follows its notices, takes the rows it stored, holds them to the
// row cap, and tells the window by the signals below; the window only shows.
// Needs no widgets.
class SearchSession : public QObject
{
    Q_OBJECT

public:
    // Beyond this many rows the table would make the program freeze.
    static constexpr int defaultRowCap = 1000;

    explicit SearchSession(QObject *parent = nullptr, int rowCap = defaultRowCap);
    // A search still running is let go of, as abandon() does, without a signal.
    ~SearchSession() override;

    int rowCap() const { return cap; }

    // Starts a search of folders in mode ("compAll" or "compFirst") with the
    // settings of set.conf. False when the system gives no thread; nothing
    // runs then.
    bool start(const QStringList &folders, const QString &mode);
    // From start() until finished(): the worker is the session's.
    bool isActive() const { return worker != nullptr; }
    SessionState state() const { return run.state; }
    // Whether the running or last search compares names only.
    bool sameNameOnly() const { return run.sameNameOnly; }
    // How the last search ended; empty while one runs.
    const SearchEnd &lastEnd() const { return run.end; }

    // "终止": the search is asked to stop and ends with its end notice, with
    // every row then waiting. Once it has ended and only its rows are still
    // going in, it ends at once with them.
    void stop();
    // The window has put in every row handed to it so far; a search whose
    // end notice came ends on the next turn.
    void rowsShown();
    // "清空": the rows handed out are gone from the table, and nothing more
    // of this search may reach the window: no rows, no progress, no row cap.
    // A search still running runs on, to be stopped as any other; one that
    // only waited for its last rows ends at once.
    void forgetRows();
    // Whether forgetRows() came during the running or last search.
    bool rowsForgotten() const { return run.end.rowsForgotten; }
    // The window is closing: the search is asked to stop and let go of, to
    // end on its own (see abandonWorker). finished() follows at once.
    void abandon();

signals:
    // Each "progress" notice of the search.
    void noticed();
    // Rows to put in the table, in order, each numbered with the table row
    // it goes to. The window calls rowsShown() once they are all in.
    void rowsReady(const QList<DupBatchEntry> &rows);
    // Once per search, after the rows that fill the table: the search was
    // asked to stop, and the rows past the cap are dropped.
    void rowCapReached();
    // What the search has done so far, every 100 ms while it runs and is
    // neither stopping nor cleared.
    void progressChanged(const SearchProgress &progress);
    // Every row handed out must go in now: the search ends right after.
    void allRowsDue();
    // The search has ended and its worker is released.
    void finished(const SearchEnd &end);

private:
    enum class Release { Wait, LetGo };

    void onSignalRet(quint64 searchNumber, const MysignalRetType &ret);
    void takeRows();
    void endWithAllRows();
    void endAddedSearch();
    void finish(Release release);
    void showProgress();

    const int cap;
    WorkerFind *worker = nullptr;
    QTimer *progressTimer = nullptr;
    SearchRun run;
};

#endif
