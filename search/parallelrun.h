#ifndef PARALLELRUN_H
#define PARALLELRUN_H

#include <QtGlobal>

#include <functional>

// The number of threads a search works with: one per core, at least two.
int searchThreadCount();

// Runs task on threadCount threads at once (the calling thread is one of
// them) and returns when all have returned.
// When no more threads can be made, runs it on as many as there are, down to
// the calling thread alone: task must take its work from a shared counter.
void runOnThreads(int threadCount, const std::function<void()> &task);

// How many times a thread could not be made, since the program started.
qint64 threadsRefused();

#endif
