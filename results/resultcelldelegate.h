#ifndef RESULTCELLDELEGATE_H
#define RESULTCELLDELEGATE_H

#include <QHash>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QPoint>
#include <QStyledItemDelegate>

class QAbstractItemView;
class QLabel;

// Draws the cells of the results table and works their controls. The lock
// box, the file name on its colour, the time, and the details and trash
// buttons are drawn by a hidden widget of each kind, set up as a row's own
// widget would be and rendered into the cell, so they look exactly like
// widgets in the cells without a thousand rows costing thousands of
// widgets. The path cell is an ordinary item. The current cell gets a
// frame while the table has the focus. The pointer hovers, presses and
// clicks the controls as it would the widgets.
class ResultCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit ResultCellDelegate(QAbstractItemView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // Where the lock box or button of the cell at index is drawn, in
    // viewport coordinates; empty for cells without one.
    QRect controlRect(const QModelIndex &index) const;
    // The rows went: no control is held down or under the pointer.
    void forgetPointer();

signals:
    // The control of the cell at index was clicked: pressed and released
    // over it with the left button.
    void controlClicked(const QModelIndex &index);

private:
    enum Kind { Lock, Path, Name, Time, Details, Trash, Other };
    static Kind kindOf(int column);

    void pointerAt(const QPoint &pos);
    QModelIndex controlAt(const QPoint &pos) const;
    void updateCell(const QModelIndex &index) const;
    QWidget *prepared(Kind kind, const QModelIndex &index, const QSize &size) const;
    QWidget *prototype(Kind kind, const QModelIndex &index) const;
    QPixmap cellPicture(QWidget *cell, const QStyleOptionViewItem &option, bool hovered,
                        bool down) const;
    QLabel *nameLabel(const QString &colour) const;
    QWidget *makeButtonCell(const QString &text, bool details, bool enabled) const;
    QWidget *makeLockCell(bool checked) const;
    static void fitTo(QWidget *cell, const QSize &size);
    static QWidget *control(QWidget *cell);

    QAbstractItemView *view;
    QPoint pointer;
    QPersistentModelIndex hovered;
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
