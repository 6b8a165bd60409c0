#include "celllabel.h"

#include <QLabel>

QLabel *makeCellLabel(const QString &text, int margin)
{
    auto *label = new QLabel(text);
    label->setContentsMargins(margin, 0, margin, 0);
    return label;
}
