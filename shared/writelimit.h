#ifndef WRITELIMIT_H
#define WRITELIMIT_H

// A write past the process's file-size limit (ulimit -f) fails as one onto
// a full disk does, with EFBIG, instead of ending the program with SIGXFSZ.
// Called once at start-up. Nothing to do where there is no such signal.
void failWritesPastFileSizeLimit();

#endif
