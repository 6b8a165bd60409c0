#include "wholetextlabel.h"

#include "celllabel.h"

#include <QPainter>
#include <QStyle>

WholeTextLabel::WholeTextLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Reached with Tab, to be selected and copied with the keys.
    setFocusPolicy(Qt::StrongFocus);
}

void WholeTextLabel::setWholeText(const QString &text)
{
    setText(text);
    setToolTip(text.isEmpty() ? QString() : plainToolTip(text));
}

QString WholeTextLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

void WholeTextLabel::paintEvent(QPaintEvent *event)
{
    const QString shown = shownText();
    if (shown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    // The label's own drawing would cut the end off; its selection, which
    // holds the whole text, is not drawn.
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(),
                          shown, foregroundRole());
}
