#ifndef MENUWALK_H
#define MENUWALK_H

#include <QObject>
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

#endif
