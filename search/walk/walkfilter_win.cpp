// The readability test of the walk on Windows, through the toolkit's open.
#include "walkfilter.h"

#include <QFile>

bool isUnreadable(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    file.close();
    return false;
}
