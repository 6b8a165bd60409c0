/*
 * Looks up fixed application strings by exact, case-sensitive key, so "appname" finds nothing.
 */
#include "appidentity.h"

QString appIdentityValue(const QString &key)
{
    if (key == QLatin1String("appName"))
        return QStringLiteral("Veldaro重复文件查找软件 v1.0.1");
    if (key == QLatin1String("headIcon"))
        return QStringLiteral(":/icons/images/icon.png");
    return QString();
}
