#ifndef PARALLELRUN_H
#define PARALLELRUN_H

#include <QtGlobal>

#include <functional>

// The number of threads a search works with: one per core, at least two,
// unless set by setSearchThreadCount.
int searchThreadCount();

// Makes every search from now on work with count threads (at least one);
// 0 gives back one per core. Lets a test ask for as many threads as its case
// needs, whatever the machine's cores.
void setSearchThreadCount(int count);

// Runs task on threadCount threads at once (the calling thread is one of
// them) and returns when all have returned.
// When no more threads can be made, runs it on as many as there are, down to
// the calling thread alone: task must take its work from a shared counter.
void runOnThreads(int threadCount, const std::function<void()> &task);

// How many times a thread could not be made, since the program started.
qint64 threadsRefused();

#endif
