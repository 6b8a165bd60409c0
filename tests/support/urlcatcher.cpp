#include "urlcatcher.h"

void UrlCatcher::openUrl(const QUrl &url)
{
    urls << url;
}
