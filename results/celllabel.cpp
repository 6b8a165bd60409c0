#include "celllabel.h"

#include <QLabel>
#include <QTextDocument>

QLabel *makeCellLabel(const QString &text, int margin)
{
    auto *label = new QLabel(text);
    // The texts come from the disk: a file may be named "<b>x</b>".
    label->setTextFormat(Qt::PlainText);
    label->setContentsMargins(margin, 0, margin, 0);
    return label;
}

QString plainToolTip(const QString &text)
{
    // Kept on one line, as a plain tip is.
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap);
}
