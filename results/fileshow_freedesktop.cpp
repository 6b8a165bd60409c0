/*
 * Sends a ShowItems request over the session bus, once a test hook has had first say, and returns
 * before the file manager replies. The return value therefore tells only whether a request was
 * issued; an error reply arriving later goes to refused.
 */
#include "fileshow.h"

#include "fileshowhook.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QPointer>
#include <QUrl>

namespace {

const QString fileManagerService = QStringLiteral("org.freedesktop.FileManager1");

// Running now, or started by the bus when first called.
bool sessionOffers(const QDBusConnection &bus, const QString &name)
{
    QDBusConnectionInterface *names = bus.interface();
    if (!names)
        return false;
    // A running service settles it without the second blocking call to the bus.
    if (names->isServiceRegistered(name).value())
        return true;
    const QDBusReply<QStringList> activatable = bus.call(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames")));
    return activatable.isValid() && activatable.value().contains(name);
}

} // namespace

bool showInFileManager(const QString &file, QObject *context, std::function<void()> refused)
{
    bool answer = false;
    if (fileShowHooked(file, &answer))
        return answer;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !sessionOffers(bus, fileManagerService))
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        fileManagerService, QStringLiteral("/org/freedesktop/FileManager1"), fileManagerService,
        QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs and a startup id, left empty here; full encoding keeps spaces
    // and non-ASCII names valid in the URI.
    call << QStringList{QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)} << QString();
    // Not waited for: a file manager the bus starts first may take its time,
    // and the window keeps answering meanwhile.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    // guard turns null once context is destroyed, so refused cannot run after that; a null context
    // silences it from the start.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, guard = QPointer<QObject>(context), refused] {
                         watcher->deleteLater();
                         if (watcher->isError() && guard && refused)
                             refused();
                     });
    return true;
}
