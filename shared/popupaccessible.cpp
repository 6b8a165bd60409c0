#include "popupaccessible.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QApplication>
#include <QMenu>

namespace {

// A submenu is already the child of the item that opened it.
bool belongsToApplication(QMenu *menu)
{
    QAccessibleInterface *shown = QAccessible::queryAccessibleInterface(menu);
    QAccessibleInterface *parent = shown ? shown->parent() : nullptr;
    return parent && parent->role() == QAccessible::Application;
}

// Menus shown now that no other menu holds, in the order of the toolkit's
// top-level list.
QList<QMenu *> shownMenus()
{
    QList<QMenu *> menus;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (auto *menu = qobject_cast<QMenu *>(window);
            menu && menu->isVisible() && belongsToApplication(menu))
            menus << menu;
    }
    return menus;
}

class PopupAwareApplication : public QAccessibleApplication
{
public:
    int childCount() const override
    {
        return QAccessibleApplication::childCount() + int(shownMenus().size());
    }

    QAccessibleInterface *child(int index) const override
    {
        const int windows = QAccessibleApplication::childCount();
        if (index < windows)
            return QAccessibleApplication::child(index);
        const QList<QMenu *> menus = shownMenus();
        return index - windows < menus.size()
            ? QAccessible::queryAccessibleInterface(menus.at(index - windows))
            : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (auto *menu = child ? qobject_cast<QMenu *>(child->object()) : nullptr) {
            const qsizetype at = shownMenus().indexOf(menu);
            if (at >= 0)
                return QAccessibleApplication::childCount() + int(at);
        }
        return QAccessibleApplication::indexOfChild(child);
    }
};

QAccessibleInterface *applicationFactory(const QString &className, QObject *object)
{
    if (object && object == qApp && className == QLatin1String("QApplication"))
        return new PopupAwareApplication;
    return nullptr;
}

void tellBus(QMenu *menu, QAccessible::Event type)
{
    if (!QAccessible::isActive() || !belongsToApplication(menu))
        return;
    QAccessibleEvent event(menu, type);
    QAccessible::updateAccessibility(&event);
}

} // namespace

void installPopupMenuAccessible()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(applicationFactory);
    // The bridge may have asked for the application already: the next
    // question gets the one that knows the menus.
    if (qApp) {
        if (QAccessibleInterface *known = QAccessible::queryAccessibleInterface(qApp);
            known && !dynamic_cast<PopupAwareApplication *>(known))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(known));
    }
}

void announcePopupMenu(QMenu *menu, const QString &name)
{
    menu->setWindowTitle(name);
    // A new child of the application, and gone again once closed.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] {
        QMetaObject::invokeMethod(menu, [menu] {
            if (menu->isVisible())
                tellBus(menu, QAccessible::ObjectCreated);
        }, Qt::QueuedConnection);
    });
    QObject::connect(menu, &QMenu::aboutToHide, menu,
                     [menu] { tellBus(menu, QAccessible::ObjectDestroyed); });
}
