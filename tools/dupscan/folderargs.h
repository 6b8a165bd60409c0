#ifndef FOLDERARGS_H
#define FOLDERARGS_H

#include <QString>

// The folder as the window would pass it: without a trailing slash (the root
// folder keeps its one).
QString withoutTrailingSlash(const QString &folder);

// A folder argument in the program's form ("\" or "/" on Windows), without
// a trailing separator.
QString folderArgument(const QString &argument);

// Why the folder cannot be searched ("no such folder", "not a folder",
// "cannot be listed: ..."), or an empty string when it can.
QString folderProblem(const QString &folder);

// Why the existing folder cannot be listed, or an empty string when it can;
// one file per platform.
QString listingProblem(const QString &folder);

#endif
