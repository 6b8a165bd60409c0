#include "folderargs.h"

#include "pathform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString withoutTrailingSlash(const QString &folder)
{
    QString out = folder;
    // A drive root ("C:/") is a root folder too: "C:" alone would be the
    // drive's current folder.
    while (out.size() > 1 && out.endsWith(QLatin1Char('/'))
           && !(out.size() == 3 && out.at(1) == QLatin1Char(':') && QDir(out).isRoot()))
        out.chop(1);
    return out;
}

QString folderArgument(const QString &argument)
{
    return withoutTrailingSlash(internalPath(argument));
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
