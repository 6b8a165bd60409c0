#ifndef CELLWIDGET_H
#define CELLWIDGET_H

class QLabel;
class QWidget;

// Puts one widget into a table cell: a parentless, textless QLabel holding the
// widget in a QHBoxLayout with no margins; the container's own contents
// margins are (margin, 0, margin, 0).
QLabel *wrapCellWidget(QWidget *widget, int margin);

#endif
