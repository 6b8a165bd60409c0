/*
 * Tests whether a folder can be listed by opening it, and gives the system's reason if not.
 */
#include "folderargs.h"

#include "systemreason.h"

#include <QFile>

#include <cerrno>

#include <dirent.h>

QString listingProblem(const QString &folder)
{
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return QStringLiteral("cannot be listed: ") + errnoReasonText(errno);
    ::closedir(dir);
    return QString();
}
