#ifndef DESCRIPTORS_H
#define DESCRIPTORS_H

// Open files are a limited resource of the process. A search that runs out of
// them must wait for one, never leave a file out as if it were unreadable.

#include "descriptorlimit.h"

// How many more files the process may open now; a large number where the
// platform sets no such limit.
int freeDescriptors();

// The threads a stage that needs perThread descriptors on each may use, at
// least one, at most threads.
int threadsForDescriptors(int threads, int perThread);

// The descriptors each of threads threads may hold at once, at least one.
int descriptorsPerThread(int threads);

#endif
