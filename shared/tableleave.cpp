#include "tableleave.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

bool leaveTableOnCtrlTab(QWidget *table, const QKeyEvent *event)
{
    const int key = event->key();
    if ((key != Qt::Key_Tab && key != Qt::Key_Backtab)
        || !(event->modifiers() & Qt::ControlModifier))
        return false;
    const bool back = key == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
    QKeyEvent tab(QEvent::KeyPress, back ? Qt::Key_Backtab : Qt::Key_Tab,
                  back ? Qt::ShiftModifier : Qt::NoModifier);
    QCoreApplication::sendEvent(table, &tab);
    return true;
}
