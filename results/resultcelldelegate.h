#ifndef RESULTCELLDELEGATE_H
#define RESULTCELLDELEGATE_H

#include "resultcolumns.h"

#include <QHash>
#include <QPixmap>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QStyledItemDelegate>

class QLabel;
class QTableWidget;

// Draws the cells of the results table. The lock box, the file name on its
// colour, the time, and the details and trash buttons are drawn by a hidden
// widget of each kind, set up as a row's own widget would be and rendered
// into the cell, so they look exactly like widgets in the cells without a
// thousand rows costing thousands of widgets. The path cell is an ordinary
// item. The current cell gets a frame while the table has the focus.
class ResultCellDelegate : public QStyledItemDelegate
{
public:
    ResultCellDelegate(QTableWidget *table, const ResultColumns &columns);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // The controls are worked by ResultsTableControls, not by editing.
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    // Where the lock box or button of the cell at index is drawn, in
    // viewport coordinates; empty for cells without one.
    QRect controlRect(const QModelIndex &index) const;

    // The pointer in viewport coordinates, or outside it; a control under it
    // is drawn hovered.
    void setPointer(const QPoint &pos, bool inside);
    // The control held down by the mouse, drawn pressed while hovered.
    void setPressed(const QModelIndex &index);
    QModelIndex pressed() const { return pressedIndex; }

private:
    QWidget *prepared(ResultColumns::Kind kind, const QModelIndex &index, const QSize &size) const;
    QWidget *prototype(ResultColumns::Kind kind, const QModelIndex &index) const;
    QPixmap cellPicture(QWidget *cell, const QStyleOptionViewItem &option, bool hovered,
                        bool down) const;
    QLabel *nameLabel(const QString &colour) const;
    QWidget *makeButtonCell(const QString &text, bool details, bool enabled) const;
    QWidget *makeLockCell(bool checked) const;
    static void fitTo(QWidget *cell, const QSize &size);
    static QWidget *control(QWidget *cell);

    QTableWidget *table;
    ResultColumns columns;
    QPoint pointer;
    bool pointerInside = false;
    QPersistentModelIndex pressedIndex;

    // Made on first use, children of the viewport so that the table's style
    // sheet reaches them as it reaches widgets in the cells.
    mutable QWidget *lockCells[2] = {nullptr, nullptr};
    mutable QWidget *detailsCell = nullptr;
    mutable QWidget *trashCells[2] = {nullptr, nullptr};
    mutable QLabel *timeLabel = nullptr;
    mutable QHash<QString, QLabel *> nameLabels;
};

#endif
