#include "resultcelldelegate.h"

#include "celllabel.h"
#include "celllook.h"
#include "cellwidget.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>

namespace {

// A name too long for width loses its middle; its extension stays whole
// wherever it leaves room for more of the name: an even split of what is
// dropped would cut into it where the cell is narrow or the font wide.
QString elidedName(const QFontMetrics &metrics, const QString &name, int width)
{
    if (metrics.horizontalAdvance(name) <= width)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) {
        const QString suffix = name.mid(dot);
        const QString stem = metrics.elidedText(name.left(dot), Qt::ElideMiddle,
                                                width - metrics.horizontalAdvance(suffix));
        if (stem.size() > 1)
            return stem + suffix;
    }
    return metrics.elidedText(name, Qt::ElideMiddle, width);
}

} // namespace

ResultCellDelegate::ResultCellDelegate(QTableWidget *table, const ResultColumns &columns)
    : QStyledItemDelegate(table), table(table), columns(columns)
{
}

void ResultCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    const ResultColumns::Kind kind = columns.kindOf(index.column());
    if (kind == ResultColumns::Path || kind == ResultColumns::Other) {
        QStyledItemDelegate::paint(painter, option, index);
    } else {
        QWidget *cell = prepared(kind, index, option.rect.size());
        const bool hovered = pointerInside && controlRect(index).contains(pointer);
        const bool down = hovered && pressedIndex.isValid() && pressedIndex == index;
        painter->drawPixmap(option.rect.topLeft(), cellPicture(cell, option, hovered, down));
    }
    if (option.state & QStyle::State_HasFocus) {
        // The toolkit's dotted frame is hard to see: the current cell is
        // where the keys act.
        painter->save();
        QPen pen(option.palette.color(QPalette::Active, QPalette::Highlight), 2);
        pen.setJoinStyle(Qt::MiterJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRectF(option.rect).adjusted(1, 1, -1, -1));
        painter->restore();
    }
}

QPixmap ResultCellDelegate::cellPicture(QWidget *cell, const QStyleOptionViewItem &option,
                                        bool hovered, bool down) const
{
    // The widget is drawn on the cell's own background, as a widget in the
    // cell is drawn over it: the same pixels as on screen.
    const qreal ratio = table->viewport()->devicePixelRatioF();
    QPixmap picture(option.rect.size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(option.palette.color(QPalette::Base));
    {
        QPainter painter(&picture);
        QStyleOptionViewItem local = option;
        local.rect.moveTo(0, 0);
        const QWidget *view = option.widget;
        QStyle *style = view ? view->style() : table->style();
        style->drawPrimitive(QStyle::PE_PanelItemViewRow, &local, &painter, view);
    }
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
    painter.translate(inner->pos());
    if (pushButton)
        pushButton->drawLook(&painter, hovered, down);
    else
        checkBox->drawLook(&painter, hovered, down);
    return picture;
}

bool ResultCellDelegate::editorEvent(QEvent *, QAbstractItemModel *, const QStyleOptionViewItem &,
                                     const QModelIndex &)
{
    return false;
}

void ResultCellDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                              const QModelIndex &) const
{
    // A widget in a cell fills it, without a style sheet lookup per layout.
    if (editor)
        editor->setGeometry(option.rect);
}

QRect ResultCellDelegate::controlRect(const QModelIndex &index) const
{
    const ResultColumns::Kind kind = columns.kindOf(index.column());
    if (kind != ResultColumns::Lock && kind != ResultColumns::Details
        && kind != ResultColumns::Trash)
        return {};
    const QRect cellRect = table->visualRect(index);
    if (!cellRect.isValid())
        return {};
    QWidget *cell = prototype(kind, index);
    fitTo(cell, cellRect.size());
    QWidget *inner = control(cell);
    return inner ? inner->geometry().translated(cellRect.topLeft()) : QRect();
}

void ResultCellDelegate::setPointer(const QPoint &pos, bool inside)
{
    pointer = pos;
    pointerInside = inside;
}

void ResultCellDelegate::setPressed(const QModelIndex &index)
{
    pressedIndex = index;
}

QWidget *ResultCellDelegate::prepared(ResultColumns::Kind kind, const QModelIndex &index,
                                      const QSize &size) const
{
    QWidget *cell = prototype(kind, index);
    if (auto *label = qobject_cast<QLabel *>(cell); label && (kind == ResultColumns::Name
                                                               || kind == ResultColumns::Time)) {
        QString text = index.data(Qt::DisplayRole).toString();
        if (kind == ResultColumns::Name) {
            const QMargins margins = label->contentsMargins();
            text = elidedName(label->fontMetrics(), text, size.width() - margins.left() - margins.right());
        }
        if (label->text() != text)
            label->setText(text);
    }
    fitTo(cell, size);
    return cell;
}

QWidget *ResultCellDelegate::prototype(ResultColumns::Kind kind, const QModelIndex &index) const
{
    switch (kind) {
    case ResultColumns::Lock: {
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        QWidget *&cell = lockCells[checked ? 1 : 0];
        if (!cell)
            cell = makeLockCell(checked);
        return cell;
    }
    case ResultColumns::Name:
        return nameLabel(index.data(ResultRole::Colour).toString());
    case ResultColumns::Time:
        if (!timeLabel) {
            timeLabel = makeCellLabel(QString(), 5);
            timeLabel->setAlignment(Qt::AlignCenter);
            timeLabel->setTextFormat(Qt::PlainText);
            // Named, a text change tells no screen reader about a hidden label.
            timeLabel->setAccessibleName(ResultKey::time());
            timeLabel->setParent(table->viewport());
            timeLabel->hide();
        }
        return timeLabel;
    case ResultColumns::Details:
        if (!detailsCell)
            detailsCell = makeButtonCell(QStringLiteral("查看"), true, true);
        return detailsCell;
    case ResultColumns::Trash: {
        const bool enabled = index.data(ResultRole::TrashEnabled).toBool();
        QWidget *&cell = trashCells[enabled ? 1 : 0];
        if (!cell)
            cell = makeButtonCell(QStringLiteral("移入回收站"), false, enabled);
        return cell;
    }
    default:
        return nullptr;
    }
}

QLabel *ResultCellDelegate::nameLabel(const QString &colour) const
{
    QLabel *&label = nameLabels[colour];
    if (!label) {
        label = makeCellLabel(QString(), 5);
        label->setAlignment(Qt::AlignCenter);
        label->setTextFormat(Qt::PlainText);
        label->setStyleSheet("background-color:" + colour + ";");
        label->setAccessibleName(ResultKey::name());
        label->setParent(table->viewport());
        label->hide();
    }
    return label;
}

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
    cell->setParent(table->viewport());
    cell->hide();
    return cell;
}

QWidget *ResultCellDelegate::makeLockCell(bool checked) const
{
    auto *box = new LookCheckBox;
    box->setChecked(checked);
    box->setMaximumWidth(14);
    QWidget *cell = wrapCellWidget(box, 5);
    cell->setParent(table->viewport());
    cell->hide();
    return cell;
}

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
    return cell ? cell->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}
