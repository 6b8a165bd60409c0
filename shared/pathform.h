#ifndef PATHFORM_H
#define PATHFORM_H

#include <QString>

// Paths are kept with "/" inside the program, as the toolkit gives them.
// What the user sees and what is written for the user has the system's own
// form: "\" on Windows. Elsewhere both are the path unchanged, since there a
// "\" is a plain character of a name.
QString shownPath(const QString &path);

// A path as typed, dropped or given on a command line, in the program's
// form; on Windows "\" and "/" are both taken as separators.
QString internalPath(const QString &path);

#endif
