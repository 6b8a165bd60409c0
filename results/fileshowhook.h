#ifndef FILESHOWHOOK_H
#define FILESHOWHOOK_H

#include <QString>

// True when a test's stand-in took the request; its answer in *answer.
bool fileShowHooked(const QString &file, bool *answer);

#endif
