#include "folderargs.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <dirent.h>

QString listingProblem(const QString &folder)
{
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return QStringLiteral("cannot be listed: ") + QString::fromLocal8Bit(std::strerror(errno));
    ::closedir(dir);
    return QString();
}
