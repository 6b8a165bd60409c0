#ifndef APPIDENTITY_H
#define APPIDENTITY_H

#include <QString>

// "appName" → the main window title, "headIcon" → the icon resource path,
// anything else → the empty string.
QString appIdentityValue(const QString &key);

#endif
