#ifndef PARALLELRUN_H
#define PARALLELRUN_H

#include <functional>

// The number of threads a search works with: one per core, at least two.
int searchThreadCount();

// Runs task on threadCount threads at once (the calling thread is one of
// them) and returns when all have returned.
void runOnThreads(int threadCount, const std::function<void()> &task);

#endif
