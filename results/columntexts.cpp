/*
 * Supplies the results' fixed words from compile-time literals, so building one copies no text at
 * run time.
 */
#include "columntexts.h"

QString lockColumnText()
{
    return QStringLiteral("锁定");
}

QString fileNameColumnText()
{
    return QStringLiteral("文件名");
}

QString timeColumnText()
{
    return QStringLiteral("修改时间");
}

QString detailsButtonText()
{
    return QStringLiteral("查看");
}

QString trashButtonText()
{
    return QStringLiteral("移入回收站");
}
