#include "menuwalk.h"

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
    const bool lastStep = depth == texts.size() - 1;
    ++depth;
    if (!next || !next->isEnabled()) {
        timer.stop();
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
    picked = true;
    QTest::keyClick(menu, Qt::Key_Return);
}
