#ifndef PROGRAMSTART_H
#define PROGRAMSTART_H

// Called first in main(), before the toolkit: the process set up as the
// program needs it. A search keeps many files open at once on many threads;
// a write past the file-size limit (ulimit -f) fails, as on a full disk, and
// the export says so, instead of the system ending the program.
void prepareProcess();

#endif
