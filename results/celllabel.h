#ifndef CELLLABEL_H
#define CELLLABEL_H

class QLabel;
class QString;

// A parentless label showing text, with contents margins (margin, 0, margin, 0).
QLabel *makeCellLabel(const QString &text, int margin);

#endif
