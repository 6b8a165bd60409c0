#include "timetext.h"

#include <QDateTime>

#include <cmath>

QString epochSecsToText(const QString &format, double secs)
{
    // Converting a double outside the qint64 range is undefined; such a time
    // has no date anyway, like an invalid QDateTime.
    if (!std::isfinite(secs) || std::fabs(secs) >= 9.2e18)
        return QString();
    const qint64 whole = static_cast<qint64>(secs);
    return QDateTime::fromSecsSinceEpoch(whole, Qt::LocalTime).toString(format);
}
