#ifndef SEARCHCLOCK_H
#define SEARCHCLOCK_H

#include <QtGlobal>

// The one source of "now" for the transient-item test, so tests can age their
// fixtures instead of sleeping.
class SearchClock
{
public:
    static qint64 nowMsecs();
    // Shifts every later nowMsecs() forward by offset milliseconds.
    static void setOffsetMsecs(qint64 offset);
};

#endif
