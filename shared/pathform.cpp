#include "pathform.h"

#include <QDir>

QString shownPath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString internalPath(const QString &path)
{
    return QDir::fromNativeSeparators(path);
}
