#include "folderargs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <dirent.h>
#endif

QString withoutTrailingSlash(const QString &folder)
{
    QString out = folder;
    while (out.size() > 1 && out.endsWith(QLatin1Char('/')))
        out.chop(1);
    return out;
}

QString folderProblem(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.exists())
        return QStringLiteral("no such folder");
    if (!info.isDir())
        return QStringLiteral("not a folder");
#ifdef Q_OS_UNIX
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return QStringLiteral("cannot be listed: ") + QString::fromLocal8Bit(std::strerror(errno));
    ::closedir(dir);
#else
    if (!QDir(folder).isReadable())
        return QStringLiteral("cannot be listed");
#endif
    return QString();
}
