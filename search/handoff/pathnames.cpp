/*
 * Cuts a path after its last slash: "a/b" gives "b", "a/" an empty name.
 */
#include "pathnames.h"

QString fileNameOfPath(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}
