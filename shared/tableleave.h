#ifndef TABLELEAVE_H
#define TABLELEAVE_H

class QKeyEvent;
class QWidget;

// Ctrl+Tab and Ctrl+Shift+Tab on a table: the toolkit keeps them in it, yet
// they are to leave it as Tab and Shift+Tab do. Sends the plain key to table
// and returns true for those two; false for any other key.
bool leaveTableOnCtrlTab(QWidget *table, const QKeyEvent *event);

#endif
