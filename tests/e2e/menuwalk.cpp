/*
 * Both walkers poll from a 20 ms timer, so they can be set up before the menu opens and go on
 * working inside its event loop. Each turn looks at the active popup and handles one menu, with
 * depth as the index of the text sought in it. One then sends keys, the other accessibility
 * actions, and the submenu this opens is met on a later turn.
 */
#include "menuwalk.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QtTest>

MenuWalk::MenuWalk(const QStringList &texts)
    : texts(texts)
{
    timer.setInterval(20);
    connect(&timer, &QTimer::timeout, this, &MenuWalk::step);
    timer.start();
}

void MenuWalk::step()
{
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    // Until the submenu is up, the active popup is still the last menu, and the turn is skipped.
    if (!menu || depth >= texts.size() || menu == last)
        return;
    last = menu;
    QStringList shown;
    QAction *next = nullptr;
    for (QAction *action : menu->actions()) {
        shown << (action->isSeparator() ? QStringLiteral("-")
                                        : action->text() + (action->isEnabled() ? "" : " (off)"));
        if (action->text() == texts.at(depth))
            next = action;
    }
    seen << shown;
    // Taken before depth moves on: with two texts, depth 0 sends Right and depth 1 sends Return.
    const bool lastStep = depth == texts.size() - 1;
    ++depth;
    if (!next || !next->isEnabled()) {
        timer.stop();
        // Closing one popup makes the one beneath it active, so the loop ends with none open.
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        return;
    }
    menu->setActiveAction(next);
    if (!lastStep) {
        QTest::keyClick(menu, Qt::Key_Right);
        return;
    }
    timer.stop();
    // Set before the key, as the action's slots can run inside keyClick.
    picked = true;
    QTest::keyClick(menu, Qt::Key_Return);
}

MenuBusPress::MenuBusPress(const QStringList &texts)
    : texts(texts)
{
    timer.setInterval(20);
    connect(&timer, &QTimer::timeout, this, &MenuBusPress::step);
    timer.start();
}

void MenuBusPress::closeAll()
{
    timer.stop();
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

void MenuBusPress::step()
{
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (pressed) {
        // Only a menu left open keeps the test from going on: after a second
        // of turns, it is closed for the test to say so.
        if (!menu)
            timer.stop();
        else if (++turnsAfterPress > 50) {
            leftOpen = true;
            closeAll();
        }
        return;
    }
    if (!menu || depth >= texts.size() || menu == last)
        return;
    last = menu;
    menus << menu;
    QAccessibleInterface *shown = QAccessible::queryAccessibleInterface(menu);
    QAccessibleInterface *item = nullptr;
    // A null interface skips the loop and ends in closeAll(), like a missing item.
    for (int at = 0; shown && at < shown->childCount(); ++at) {
        QAccessibleInterface *child = shown->child(at);
        if (child && child->text(QAccessible::Name) == texts.at(depth))
            item = child;
    }
    QAccessibleActionInterface *actions = item ? item->actionInterface() : nullptr;
    if (!actions) {
        closeAll();
        return;
    }
    if (++depth < texts.size()) {
        actions->doAction(QAccessibleActionInterface::showMenuAction());
        return;
    }
    // Set first, so that turns running inside doAction count towards the wait; the timer goes on
    // for that.
    pressed = true;
    actions->doAction(QAccessibleActionInterface::pressAction());
}
