#ifndef CELLLOOK_H
#define CELLLOOK_H

#include <QCheckBox>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>

// A button that can be drawn hovered or held down without the pointer on
// it: it draws itself as its paint event does, with those states set.
template <typename Button, QStyle::ControlElement element>
class LookButton : public Button
{
public:
    using Button::Button;

    void drawLook(QPainter *painter, bool hovered, bool down) const
    {
        QStyleOptionButton option;
        this->initStyleOption(&option);
        if (hovered)
            option.state |= QStyle::State_MouseOver;
        if (down) {
            option.state |= QStyle::State_Sunken;
            option.state &= ~QStyle::State_Raised;
        }
        // What a painter on the widget starts with.
        painter->setFont(this->font());
        painter->setPen(QPen(this->palette().brush(this->foregroundRole()), 1));
        this->style()->drawControl(element, &option, painter, this);
    }
};

using LookPushButton = LookButton<QPushButton, QStyle::CE_PushButton>;
using LookCheckBox = LookButton<QCheckBox, QStyle::CE_CheckBox>;

#endif
