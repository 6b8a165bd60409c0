#ifndef INTERRUPTS_H
#define INTERRUPTS_H

class WorkerFind;

// Ctrl+C while dupscan runs: the first asks the search to stop, which then
// ends as usual and its results so far are written; a read that never
// returns (a dead network share) would hold that for good, so the second
// ends the process at once with status 130. One implementation per
// platform: interrupts_posix.cpp, interrupts_win.cpp.
void catchInterrupts(WorkerFind *worker);
// A Ctrl+C came.
bool interrupted();

#endif
