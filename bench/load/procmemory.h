#ifndef PROCMEMORY_H
#define PROCMEMORY_H

#include <QtGlobal>

// Memory figures of this process, from /proc/self/status and the allocator.
namespace ProcMemory {

// Resident set now (VmRSS), in bytes; -1 where it cannot be read.
qint64 residentBytes();
// The anonymous part of it (RssAnon): heap, stacks; no mapped files.
qint64 anonymousResidentBytes();
// Highest resident set since start or the last resetPeak() (VmHWM).
qint64 peakResidentBytes();
// Starts VmHWM afresh from the current resident set; false if refused.
bool resetPeak();
// Bytes the allocator has handed out and not got back (glibc mallinfo2).
qint64 heapInUseBytes();
// Hands the allocator's free pages back to the system (glibc malloc_trim).
void releaseFreeMemory();

} // namespace ProcMemory

#endif
