#ifndef SEARCHRUN_H
#define SEARCHRUN_H

#include "progresstext.h"
#include "searchcounters.h"

#include <QtGlobal>

// The session's state: where its search is.
enum class SessionState {
    Idle,
    Running,
    // "终止" was pressed: the end notice ends the search at once, and the
    // rows still waiting go in with it.
    Stopping,
    // The end notice came while rows were waiting: the search ends once
    // they are in.
    AddingLastRows,
};

// How a search ended, for the summary; it outlives the worker.
struct SearchEnd
{
    SearchOutcome outcome = SearchOutcome::Completed;
    qint64 unreadable = 0;        // files left out: unreadable, gone, changed
    qint64 undecodable = 0;       // files and folders whose names cannot be decoded
    qint64 unreadableFolders = 0; // folders that could not be listed
    qint64 justCreated = 0;       // files and folders born in the last two seconds
    // "清空" during the search: nothing of it reached the window after.
    bool rowsForgotten = false;
    bool settingsDamaged = false; // set.conf was damaged: the search ran on the defaults
};

// The session's record of one search, replaced whole when a search starts.
struct SearchRun
{
    // Tells the notices of this search from those an earlier one left queued.
    quint64 number = 0;
    SessionState state = SessionState::Idle;
    bool sameNameOnly = false;
    // The furthest stage the progress text has shown.
    SearchStage shownStage = SearchStage::NotStarted;
    // The worker's entries before this position have been taken; each went
    // to the table row of its position.
    qsizetype taken = 0;
    // Rows handed out and not yet reported in the table.
    bool rowsWaiting = false;
    bool rowCapReached = false;
    SearchEnd end;

    // The record of the search started after this one.
    SearchRun next() const
    {
        SearchRun run;
        run.number = number + 1;
        run.state = SessionState::Running;
        return run;
    }
};

#endif
