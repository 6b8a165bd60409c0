#include "folderargs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    return listingProblem(folder);
}
