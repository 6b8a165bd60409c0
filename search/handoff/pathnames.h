#ifndef PATHNAMES_H
#define PATHNAMES_H

#include <QString>

// The last segment of path after its last "/"; the whole path when it has none.
QString fileNameOfPath(const QString &path);

#endif
