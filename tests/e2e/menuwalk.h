#ifndef MENUWALK_H
#define MENUWALK_H

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class QMenu;

// Walks the next context menu along the texts, into submenus with the Right
// key, and picks the last with Return, or leaves the menus when an item is
// missing or off. Remembers the texts and states of every menu it passed.
class MenuWalk : public QObject
{
public:
    explicit MenuWalk(const QStringList &texts);

    // Per menu: "text", or "text (off)", and "-" for a separator.
    QList<QStringList> seen;
    bool picked = false;

private:
    void step();

    QStringList texts;
    int depth = 0;
    QMenu *last = nullptr;
    QTimer timer;
};

// Walks the next context menu along the texts as an assistive tool does,
// through the accessibility interface alone: a submenu is opened with its
// item's "show menu" action, the last item gets "press". Menus still open
// well after the press are closed, and that is noted.
class MenuBusPress : public QObject
{
public:
    explicit MenuBusPress(const QStringList &texts);

    bool pressed = false;
    bool leftOpen = false;
    // Every menu it passed, in order.
    QList<QPointer<QMenu>> menus;

private:
    void step();
    void closeAll();

    QStringList texts;
    int depth = 0;
    int turnsAfterPress = 0;
    QMenu *last = nullptr;
    QTimer timer;
};

#endif
