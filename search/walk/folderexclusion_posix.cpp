// Folder names on POSIX systems: '/' alone separates, and case counts, as
// it does in their file systems.
#include "folderexclusion.h"

bool isPathSeparator(QChar c)
{
    return c == QLatin1Char('/');
}

QString comparedPathForm(QString text)
{
    return text;
}
