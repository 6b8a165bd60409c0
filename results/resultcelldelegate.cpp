/*
 * Paints the cells of a results view and turns mouse events into clicks on the controls they show,
 * without a live widget in each cell. A few hidden widgets, made on first use and shared by cells
 * that look alike, are filled, fitted to a cell and rendered to a pixmap. The layouts of the same
 * widgets say where a control lies, so painting and hit testing agree. Mouse events set the
 * hovered and pressed indexes, which painting reads back. As the widgets are shared, what one
 * holds is good only until it is fitted to another cell.
 */
#include "resultcelldelegate.h"

#include "celllabel.h"
#include "celllook.h"
#include "cellwidget.h"
#include "columntexts.h"
#include "pathelide.h"
#include "resultsmodel.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPushButton>
#include <QAbstractItemView>
#include <QMouseEvent>

namespace {

// A name too long for width loses its middle; its extension stays whole
// wherever it leaves room for more of the name: an even split of what is
// dropped would cut into it where the cell is narrow or the font wide.
QString elidedName(const QFontMetrics &metrics, const QString &name, int width)
{
    if (metrics.horizontalAdvance(name) <= width)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading dot starts no extension: ".profile" is shortened as a whole.
    if (dot > 0) {
        const QString suffix = name.mid(dot);
        const QString stem = metrics.elidedText(name.left(dot), Qt::ElideMiddle,
                                                width - metrics.horizontalAdvance(suffix));
        // A stem cut down to the ellipsis alone, or to nothing, says less than shortening the
        // whole name, so that case falls through to the plain split.
        if (stem.size() > 1)
            return stem + suffix;
    }
    return metrics.elidedText(name, Qt::ElideMiddle, width);
}

} // namespace

ResultCellDelegate::ResultCellDelegate(QAbstractItemView *view)
    : QStyledItemDelegate(view)
    , view(view)
{
}

// Columns not listed become Other, which the toolkit paints unaided and which has no control to
// hit.
ResultCellDelegate::Kind ResultCellDelegate::kindOf(int column)
{
    switch (column) {
    case ResultsModel::LockColumn:
        return Lock;
    case ResultsModel::PathColumn:
        return Path;
    case ResultsModel::NameColumn:
        return Name;
    case ResultsModel::TimeColumn:
        return Time;
    case ResultsModel::DetailsColumn:
        return Details;
    case ResultsModel::TrashColumn:
        return Trash;
    default:
        return Other;
    }
}

void ResultCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    const Kind kind = kindOf(index.column());
    if (kind == Path) {
        // As the toolkit draws an item, with a path too long for the cell
        // shortened in its middle: its name stays in sight.
        QStyleOptionViewItem shown = option;
        // The text to shorten is in the option only once this has filled it from the index.
        initStyleOption(&shown, index);
        elidePathText(&shown);
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : view->style();
        style->drawControl(QStyle::CE_ItemViewItem, &shown, painter, widget);
    } else if (kind == Other) {
        QStyledItemDelegate::paint(painter, option, index);
    } else {
        QWidget *cell = prepared(kind, index, option.rect.size());
        // The stored index alone is not enough: when the view scrolls, it stays with its row while
        // the pointer stays in place. So the view must report the mouse over this cell, and the
        // last known position must still be inside the control.
        const bool isHovered = (option.state & QStyle::State_MouseOver) && hovered == index
            && controlRect(index).contains(pointer);
        // Sliding off a held button shows it released, and sliding back shows it held again, since
        // pressedIndex stays until the button is let go.
        const bool down = isHovered && pressedIndex == index;
        painter->drawPixmap(option.rect.topLeft(), cellPicture(cell, option, isHovered, down));
    }
    if (option.state & QStyle::State_HasFocus) {
        // The toolkit's dotted frame is hard to see: the current cell is
        // where the keys act.
        painter->save();
        QPen pen(option.palette.color(QPalette::Active, QPalette::Highlight), 2);
        pen.setJoinStyle(Qt::MiterJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on its line, so an inset of 1 keeps it in the cell: at a
        // width of 100 the sides run at 1 and 99 and cover 0 to 2 and 98 to 100.
        painter->drawRect(QRectF(option.rect).adjusted(1, 1, -1, -1));
        painter->restore();
    }
}

bool ResultCellDelegate::editorEvent(QEvent *event, QAbstractItemModel *,
                                     const QStyleOptionViewItem &, const QModelIndex &)
{
    // The view goes on with each event as it would: it makes the cell
    // current, where the keys then act, and opens a path on a double click.
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A press let go of outside the rows holds nothing down any more.
        if (!(mouse->buttons() & Qt::LeftButton) && pressedIndex.isValid()) {
            // Asked for before the index is cleared, as afterwards nothing says which cell to
            // repaint.
            updateCell(pressedIndex);
            pressedIndex = QPersistentModelIndex();
        }
        pointerAt(mouse->position().toPoint());
        return false;
    }
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        pointerAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton) {
            updateCell(pressedIndex);
            // A press beside any control stores an invalid index, so the release that follows
            // clicks nothing.
            pressedIndex = controlAt(mouse->position().toPoint());
            updateCell(pressedIndex);
        }
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        // The press is copied and cleared before the signal goes out, so a slot that repaints or
        // removes the row finds nothing held down.
        const QModelIndex pressed = pressedIndex;
        pressedIndex = QPersistentModelIndex();
        updateCell(pressed);
        // Released over what was pressed, as a button clicks.
        if (pressed.isValid() && controlAt(mouse->position().toPoint()) == pressed)
            emit controlClicked(pressed);
        return false;
    }
    default:
        return false;
    }
}

// The control's place in viewport coordinates, the same ones mouse positions come in: an inner
// widget at (5, 5) in a cell at (200, 40) gives (205, 45). Empty for columns without a control and
// for cells the view does not show, so contains() is then false.
QRect ResultCellDelegate::controlRect(const QModelIndex &index) const
{
    const Kind kind = kindOf(index.column());
    if (kind != Lock && kind != Details && kind != Trash)
        return {};
    const QRect cellRect = view->visualRect(index);
    if (!cellRect.isValid())
        return {};
    // The bare prototype will do, since these three kinds get their text or check mark when made
    // and need no filling per row.
    QWidget *cell = prototype(kind, index);
    fitTo(cell, cellRect.size());
    QWidget *inner = control(cell);
    return inner ? inner->geometry().translated(cellRect.topLeft()) : QRect();
}

// Clears the indexes only: no cell is repainted here and the cursor stays as it is.
void ResultCellDelegate::forgetPointer()
{
    hovered = QPersistentModelIndex();
    pressedIndex = QPersistentModelIndex();
}

void ResultCellDelegate::pointerAt(const QPoint &pos)
{
    pointer = pos;
    const QModelIndex hit = controlAt(pos);
    // Repaints only when the pointer enters or leaves a control: the old cell while hovered still
    // names it, then the new one.
    if (hit != QModelIndex(hovered)) {
        updateCell(hovered);
        hovered = hit;
        updateCell(hit);
    }
    // Asked on every move: off the rows the view takes the hand away.
    const Kind kind = kindOf(hit.column());
    QWidget *viewport = view->viewport();
    // The hidden widgets never get the mouse, so the viewport has to show the button's hand in
    // their place. The lock box keeps the normal cursor.
    if (hit.isValid() && (kind == Details || kind == Trash)) {
        if (viewport->cursor().shape() != Qt::PointingHandCursor)
            viewport->setCursor(Qt::PointingHandCursor);
    } else if (viewport->testAttribute(Qt::WA_SetCursor)) {
        viewport->unsetCursor();
    }
}

QModelIndex ResultCellDelegate::controlAt(const QPoint &pos) const
{
    const QModelIndex index = view->indexAt(pos);
    if (!index.isValid() || !controlRect(index).contains(pos))
        return {};
    return index;
}

void ResultCellDelegate::updateCell(const QModelIndex &index) const
{
    if (index.isValid())
        view->update(index);
}

QPixmap ResultCellDelegate::cellPicture(QWidget *cell, const QStyleOptionViewItem &option,
                                        bool hovered, bool down) const
{
    // The widget is drawn on the cell's own background, as a widget in the
    // cell is drawn over it: the same pixels as on screen.
    const qreal ratio = view->viewport()->devicePixelRatioF();
    // Sized in device pixels but drawn in logical ones: a cell of 100 by 20 at ratio 2 gets 200 by
    // 40 pixels and stays sharp.
    QPixmap picture(option.rect.size() * ratio);
    picture.setDevicePixelRatio(ratio);
    // A new pixmap holds undefined pixels, so it is filled before anything is drawn over it.
    picture.fill(option.palette.color(QPalette::Base));
    {
        // This painter has to end with the block, because render() below opens its own on the same
        // pixmap, and only one may be active at a time.
        QPainter painter(&picture);
        QStyleOptionViewItem local = option;
        // The picture starts at its own origin, not at the cell's place in the view.
        local.rect.moveTo(0, 0);
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : view->style();
        style->drawPrimitive(QStyle::PE_PanelItemViewRow, &local, &painter, widget);
    }
    // Null for a cell without a layout. Both casts are then null as well and the first branch
    // returns, so inner is used further down only when it is a known control.
    QWidget *inner = control(cell);
    const auto *pushButton = dynamic_cast<const LookPushButton *>(inner);
    const auto *checkBox = dynamic_cast<const LookCheckBox *>(inner);
    if (!(hovered || down) || !(pushButton || checkBox)) {
        cell->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        return picture;
    }
    // The pointer is on the control: the cell without it, then the control
    // as it looks hovered or held down.
    cell->render(&picture, QPoint(), QRegion(), QWidget::RenderFlags());
    QPainter painter(&picture);
    // drawLook paints from the control's own corner, so the origin moves there first.
    painter.translate(inner->pos());
    if (pushButton)
        pushButton->drawLook(&painter, hovered, down);
    else
        checkBox->drawLook(&painter, hovered, down);
    return picture;
}

QWidget *ResultCellDelegate::prepared(Kind kind, const QModelIndex &index, const QSize &size) const
{
    QWidget *cell = prototype(kind, index);
    if (auto *label = qobject_cast<QLabel *>(cell); label && (kind == Name || kind == Time)) {
        QString text = index.data(Qt::DisplayRole).toString();
        if (kind == Name) {
            // Measured with the label's own font and without its margins: a cell 120 wide with
            // margins of 5 on each side leaves 110 for the name.
            const QMargins margins = label->contentsMargins();
            text = elidedName(label->fontMetrics(), text,
                              size.width() - margins.left() - margins.right());
        }
        if (label->text() != text)
            label->setText(text);
    }
    fitTo(cell, size);
    return cell;
}

// Gives the shared widget for the look of this index, not yet fitted to its cell. State that
// changes the look picks another widget instead of altering one, so rows painted in turn do not
// keep switching it. Null for Path and Other, which callers keep out.
QWidget *ResultCellDelegate::prototype(Kind kind, const QModelIndex &index) const
{
    switch (kind) {
    case Lock: {
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        // A reference to the slot, so the assignment below also stores the new widget for later
        // calls.
        QWidget *&cell = lockCells[checked ? 1 : 0];
        if (!cell)
            cell = makeLockCell(checked);
        return cell;
    }
    case Name:
        return nameLabel(index.data(ResultsModel::ColourRole).toString());
    case Time:
        if (!timeLabel) {
            timeLabel = makeCellLabel(QString(), 5);
            timeLabel->setAlignment(Qt::AlignCenter);
            timeLabel->setTextFormat(Qt::PlainText);
            // Named, a text change tells no screen reader about a hidden label.
            timeLabel->setAccessibleName(timeColumnText());
            // As a child of the viewport the label takes on its font and palette and is deleted
            // with it; hidden, it never shows as a widget of its own.
            timeLabel->setParent(view->viewport());
            timeLabel->hide();
        }
        return timeLabel;
    case Details:
        if (!detailsCell)
            detailsCell = makeButtonCell(detailsButtonText(), true, true);
        return detailsCell;
    case Trash: {
        const bool enabled = index.data(ResultsModel::TrashEnabledRole).toBool();
        QWidget *&cell = trashCells[enabled ? 1 : 0];
        if (!cell)
            cell = makeButtonCell(trashButtonText(), false, enabled);
        return cell;
    }
    default:
        return nullptr;
    }
}

QLabel *ResultCellDelegate::nameLabel(const QString &colour) const
{
    // operator[] adds a null entry for a colour not seen before, which the block below fills. One
    // label per colour means the style sheet is set once, not on each paint.
    QLabel *&label = nameLabels[colour];
    if (!label) {
        label = makeCellLabel(QString(), 5);
        label->setAlignment(Qt::AlignCenter);
        label->setTextFormat(Qt::PlainText);
        label->setStyleSheet("background-color:" + colour + ";");
        label->setAccessibleName(fileNameColumnText());
        label->setParent(view->viewport());
        label->hide();
    }
    return label;
}

// The flag details chooses a flat green text in place of a framed button with a minimum size. An
// enabled and a disabled button are separate cells, so enabled is fixed here.
QWidget *ResultCellDelegate::makeButtonCell(const QString &text, bool details, bool enabled) const
{
    auto *button = new LookPushButton(text);
    button->setCursor(Qt::PointingHandCursor);
    if (details)
        button->setStyleSheet(QStringLiteral("background-color:none;border:none;color:#008000;"));
    else
        button->setMinimumSize(60, 20);
    button->setEnabled(enabled);
    QWidget *cell = wrapCellWidget(button, 5);
    cell->setParent(view->viewport());
    cell->hide();
    return cell;
}

QWidget *ResultCellDelegate::makeLockCell(bool checked) const
{
    auto *box = new LookCheckBox;
    // Set once: the box only pictures a state, and a click on it reaches the outside through
    // controlClicked.
    box->setChecked(checked);
    box->setMaximumWidth(14);
    QWidget *cell = wrapCellWidget(box, 5);
    cell->setParent(view->viewport());
    cell->hide();
    return cell;
}

// A hidden widget puts off its resize event until shown, so its layout would keep the old
// geometry; it is run by hand here. Without that, the rendered control and controlRect would be
// those of the previous size. At an unchanged size the geometry still holds.
void ResultCellDelegate::fitTo(QWidget *cell, const QSize &size)
{
    if (cell->size() == size)
        return;
    cell->resize(size);
    if (QLayout *layout = cell->layout()) {
        layout->invalidate();
        layout->activate();
    }
}

QWidget *ResultCellDelegate::control(QWidget *cell)
{
    // The one widget wrapCellWidget put into the cell's layout.
    QLayout *layout = cell ? cell->layout() : nullptr;
    QLayoutItem *item = layout && layout->count() > 0 ? layout->itemAt(0) : nullptr;
    return item ? item->widget() : nullptr;
}
