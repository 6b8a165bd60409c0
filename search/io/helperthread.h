#ifndef HELPERTHREAD_H
#define HELPERTHREAD_H

#include <functional>

// A helper thread of runOnThreads, made the platform's way.
struct HelperThread;

// Starts task on a new thread; null when no thread could be made.
HelperThread *startHelper(const std::function<void()> *task);
// Waits for the thread to end and lets go of it.
void joinHelper(HelperThread *helper);

#endif
