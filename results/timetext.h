#ifndef TIMETEXT_H
#define TIMETEXT_H

#include <QString>

// Local date and time of secs seconds since the Unix epoch (truncated toward
// zero), written with QDateTime::toString(format).
QString epochSecsToText(const QString &format, double secs);

#endif
