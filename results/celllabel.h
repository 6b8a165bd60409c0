#ifndef CELLLABEL_H
#define CELLLABEL_H

class QLabel;
class QString;

// A parentless label showing text, with contents margins (margin, 0, margin, 0).
QLabel *makeCellLabel(const QString &text, int margin);

// A tool tip that shows text as it is: the toolkit takes a tip that looks
// like markup for markup, and a file may be named "<b>x".
QString plainToolTip(const QString &text);

#endif
