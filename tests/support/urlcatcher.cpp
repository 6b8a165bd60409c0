/*
 * Points a scheme's handler at this object; the later of refuse() and accept() replaces the
 * earlier.
 */
#include "urlcatcher.h"

#include <QDesktopServices>

void UrlCatcher::refuse(const QString &scheme)
{
    QDesktopServices::setUrlHandler(scheme, this, "refusingNoSlot");
}

void UrlCatcher::accept(const QString &scheme)
{
    QDesktopServices::setUrlHandler(scheme, this, "openUrl");
}

void UrlCatcher::openUrl(const QUrl &url)
{
    urls << url;
}
