#ifndef PARALLELRUN_H
#define PARALLELRUN_H

#include <QtGlobal>

#include <functional>

class QThreadPool;

// Runs task on threadCount threads at once (the calling thread is one of
// them) and returns when all have returned.
void runOnThreads(QThreadPool *pool, int threadCount, const std::function<void()> &task);

#endif
