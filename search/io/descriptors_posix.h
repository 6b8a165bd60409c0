#ifndef DESCRIPTORS_POSIX_H
#define DESCRIPTORS_POSIX_H

#include "descriptors.h"

#include <atomic>

// openat() that waits while the process is out of descriptors (another thread
// will close one) instead of failing. Gives up, as a failed open, when stop is
// set or after a long wait with none coming free. Opens paths of any length,
// also those longer than the system takes in one call.
int openWaiting(int dirFd, const char *path, int flags, const std::atomic<bool> &stop);

#endif
