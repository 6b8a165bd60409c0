#ifndef URLCATCHER_H
#define URLCATCHER_H

#include <QList>
#include <QObject>
#include <QUrl>

// Stands in for the desktop: registered with QDesktopServices::setUrlHandler
// for a scheme (slot "openUrl"), it records what would have been opened.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

    // Registers as the handler of `scheme` under a name that is no slot, so
    // that QDesktopServices::openUrl answers false, as when the desktop has
    // no program for the address.
    void refuse(const QString &scheme);
    // Takes the addresses of `scheme` again.
    void accept(const QString &scheme);

public slots:
    void openUrl(const QUrl &url);
};

#endif
