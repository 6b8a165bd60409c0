#ifndef SEARCHRUN_H
#define SEARCHRUN_H

#include "searchcounters.h"

#include <QtGlobal>

// Where the window's search is.
enum class SearchPhase {
    Idle,
    Running,
    // "终止" was pressed: the end notice ends the search at once, and the
    // rows still waiting go in afterwards.
    Stopping,
    // The end notice came while rows were waiting: the search ends once
    // they are in.
    AddingLastRows,
};

// The window's record of one search, replaced whole when a search starts.
// What it says of the end outlives the worker: the summary speaks of it.
struct SearchRun
{
    // Tells the notices of this search from those an earlier one left queued.
    quint64 number = 0;
    SearchPhase phase = SearchPhase::Idle;
    // The furthest stage the progress text has shown.
    SearchStage shownStage = SearchStage::NotStarted;
    // The row cap ended the search.
    bool rowCapReached = false;
    bool rowCapNoticeShown = false;
    // The search was asked to stop before it ended.
    bool stopped = false;
    qint64 unreadable = 0;
    qint64 justCreated = 0;
    // "清空" during the search: its row numbers no longer match the table,
    // so its later rows go to the end.
    bool appendRows = false;

    // The record of the search started after this one.
    SearchRun next() const
    {
        SearchRun run;
        run.number = number + 1;
        run.phase = SearchPhase::Running;
        return run;
    }
};

#endif
