/*
 * Asks Qt whether the folder is readable; the answer carries no reason.
 */
#include "folderargs.h"

#include <QDir>

QString listingProblem(const QString &folder)
{
    if (!QDir(folder).isReadable())
        return QStringLiteral("cannot be listed");
    return QString();
}
