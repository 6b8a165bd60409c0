#ifndef DUPSCANMAIN_H
#define DUPSCANMAIN_H

// The whole of dupscan, from its command line to its exit status; main()
// calls it, and so do tests that run it with a stand-in file system.
int dupscanMain(int argc, char *argv[]);

#endif
