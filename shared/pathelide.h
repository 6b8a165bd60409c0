#ifndef PATHELIDE_H
#define PATHELIDE_H

#include <QString>
#include <QStyledItemDelegate>

class QFontMetrics;
class QStyleOptionViewItem;

// A path shortened to width by dropping from its middle: the start of the
// path stays, and the file's own folder and name at its end, as far as
// they fit. A path that fits comes back as it is. Both separators count.
QString elidedPath(const QFontMetrics &metrics, const QString &path, int width);

// option's text shortened by elidedPath to the room the style gives an
// item's text; for an option set up by initStyleOption.
void elidePathText(QStyleOptionViewItem *option);

// Draws cells that hold paths: a path too long for its cell loses its middle.
class PathItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};

#endif
