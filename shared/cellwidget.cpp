/*
 * Wraps a widget in a label that becomes its parent, so deleting the label deletes both.
 */
#include "cellwidget.h"

#include <QHBoxLayout>
#include <QLabel>

QLabel *wrapCellWidget(QWidget *widget, int margin)
{
    auto *container = new QLabel;
    auto *layout = new QHBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(widget);
    container->setContentsMargins(margin, 0, margin, 0);
    return container;
}
