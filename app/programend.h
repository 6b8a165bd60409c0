#ifndef PROGRAMEND_H
#define PROGRAMEND_H

// Called with the event loop's exit status once it has ended. A search that
// closing the window let go of may be held in a read that never returns (a
// dead network share): it is given a moment, then the process ends at once,
// without the clean-up that would wait for it. The search writes nothing,
// so nothing is lost. Likewise a move to the bin that the window's end let
// go of after waiting for it. Returns status when neither is left.
int endProgram(int status);

#endif
