#ifndef DESCRIPTORLIMIT_H
#define DESCRIPTORLIMIT_H

// Raises the soft limit on open files to the hard limit, where the platform
// has such limits. Called once at start-up, before any search.
void raiseDescriptorLimit();

#endif
