#ifndef TABKEYROWS_H
#define TABKEYROWS_H

#include <QtTest>

// The keys that move the focus on to the next or previous widget, as data
// rows of a test: key, modifiers, and whether the focus goes forward.
inline void addTabKeyRows()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("forward");
    QTest::newRow("tab") << int(Qt::Key_Tab) << int(Qt::NoModifier) << true;
    QTest::newRow("shift+tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << false;
    QTest::newRow("ctrl+tab") << int(Qt::Key_Tab) << int(Qt::ControlModifier) << true;
    QTest::newRow("ctrl+shift+tab") << int(Qt::Key_Backtab) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                    << false;
}

#endif
