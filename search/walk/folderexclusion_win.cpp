// Folder names on Windows: '\' separates as '/' does, and case is ignored,
// as it is in its file systems.
#include "folderexclusion.h"

bool isPathSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

QString comparedPathForm(QString text)
{
    return text.replace(QLatin1Char('\\'), QLatin1Char('/')).toCaseFolded();
}
