/*
 * Watches a table and its viewport through one event filter and turns mouse and key input into
 * lock, details, trash, open and menu actions. A press marks a control in the delegate, and a
 * release over the same control ends in the click methods that the row keys also call. The
 * window's part is reached through the rowActions callbacks, which may be unset. Beside that it
 * remembers whether the user has touched the table, until the table is emptied, and keeps a new
 * current cell back while a batch runs.
 */
#include "resultstablecontrols.h"

#include "resultcelldelegate.h"
#include "shownrow.h"
#include "tableleave.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableWidget>

namespace {

const QString controlsName = QStringLiteral("resultsTableControls");

// Enter on the number pad carries the keypad modifier and still counts as plain; Ctrl+Delete does
// not.
bool isPlain(const QKeyEvent *event)
{
    return (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

ResultsTableControls::ResultsTableControls(QTableWidget *table, const ResultColumns &columns,
                                           ResultCellDelegate *delegate)
    : QObject(table), table(table), cols(columns), cells(delegate)
{
    // of() finds the controls by this name among the table's direct children, so both must agree.
    setObjectName(controlsName);
    table->installEventFilter(this);
    table->viewport()->installEventFilter(this);
    // Without tracking, moves arrive with a button held down only, and hovering would go
    // unnoticed.
    table->viewport()->setMouseTracking(true);
    // A scroll bar sends this for slider actions and not for setValue(), so scrolling done by code
    // through setValue() does not count as the user's touch.
    connect(table->verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this] { userTouched = true; });
    connect(table->horizontalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this] { userTouched = true; });
    QAbstractItemModel *model = table->model();
    const auto emptied = [this] {
        // Taking out some of the rows keeps what is known of the user; it is dropped when no row
        // is left.
        if (qobject_cast<QTableWidget *>(this->table) && this->table->rowCount() == 0)
            forgetUser();
    };
    connect(model, &QAbstractItemModel::rowsRemoved, this, emptied);
    connect(model, &QAbstractItemModel::modelReset, this, emptied);
}

ResultsTableControls *ResultsTableControls::of(const QTableWidget *table)
{
    return table ? table->findChild<ResultsTableControls *>(controlsName, Qt::FindDirectChildrenOnly)
                 : nullptr;
}

// Focus or a resting pointer is enough, even if nothing was pressed or scrolled since the table
// was last emptied.
bool ResultsTableControls::holdsStill() const
{
    return userTouched || table->hasFocus() || table->viewport()->underMouse();
}

// The row under the pointer, or the top visible one if the pointer is elsewhere or below the last
// row. An empty table gives -1.
int ResultsTableControls::anchorRow() const
{
    int row = -1;
    if (table->viewport()->underMouse())
        row = table->rowAt(table->viewport()->mapFromGlobal(QCursor::pos()).y());
    return row >= 0 ? row : table->rowAt(0);
}

void ResultsTableControls::endBatch()
{
    // Batches nest: from a depth of 2 the first call leaves 1 and sets nothing, the second reaches
    // 0 and applies the cell. The index is persistent, so it follows its row when others go in
    // above, and turns invalid if that row is removed.
    if (batchDepth > 0 && --batchDepth == 0 && batchCurrent.isValid()) {
        table->setCurrentIndex(batchCurrent);
        batchCurrent = QPersistentModelIndex();
    }
}

void ResultsTableControls::makeCurrent(const QModelIndex &index)
{
    if (batchDepth > 0) {
        // A later call in the same batch replaces this one, so the last cell asked for wins.
        batchCurrent = index;
        return;
    }
    // A row going in never scrolls the view.
    const bool autoScroll = table->hasAutoScroll();
    // With auto scroll on, setCurrentIndex() would bring the cell into view; the table's own
    // setting is put back afterwards.
    table->setAutoScroll(false);
    table->setCurrentIndex(index);
    table->setAutoScroll(autoScroll);
}

void ResultsTableControls::clickLock(int row)
{
    if (row < 0 || row >= table->rowCount())
        return;
    setResultRowLocked(table, row, !resultRowLocked(table, row));
    if (rowActions.lockChanged)
        rowActions.lockChanged(row);
}

void ResultsTableControls::clickDetails(int row)
{
    if (row >= 0 && row < table->rowCount() && rowActions.details)
        rowActions.details(resultRowEntry(table, row));
}

void ResultsTableControls::clickTrash(int row)
{
    // The Delete key comes through here as well, so it is refused wherever the trash button is
    // disabled.
    if (row < 0 || row >= table->rowCount() || !resultRowTrashEnabled(table, row))
        return;
    if (rowActions.trash)
        rowActions.trash(row, resultRowEntry(table, row));
}

// Returning true keeps an event from the table. That happens for keys handled here and the
// keyboard's menu request; viewport events are watched and passed on.
bool ResultsTableControls::eventFilter(QObject *watched, QEvent *event)
{
    // The table's children and model send events as they go while the table
    // itself is being destroyed, when it is no table any more.
    if (!qobject_cast<QTableWidget *>(table))
        return false;
    if (watched == table->viewport())
        return viewportEvent(event);
    if (watched != table)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        return keyPress(static_cast<QKeyEvent *>(event));
    case QEvent::FocusIn:
        focusIn(static_cast<QFocusEvent *>(event));
        return false;
    case QEvent::ContextMenu:
        // The Menu key is taken as a key press; the platform's own menu
        // request for it would open the menu a second time.
        return static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard;
    default:
        return false;
    }
}

bool ResultsTableControls::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
        pointerAt(static_cast<QMouseEvent *>(event)->position().toPoint(), true);
        return false;
    case QEvent::Enter:
        // The position is taken from the cursor, so a control already under the pointer lights up
        // before the first move.
        pointerAt(table->viewport()->mapFromGlobal(QCursor::pos()), true);
        return false;
    case QEvent::Leave:
        pointerAt(QPoint(), false);
        return false;
    case QEvent::Wheel:
        userTouched = true;
        return false;
    case QEvent::MouseButtonPress: {
        userTouched = true;
        auto *mouse = static_cast<QMouseEvent *>(event);
        pointerAt(mouse->position().toPoint(), true);
        if (mouse->button() == Qt::LeftButton) {
            // A press beside the controls gives an invalid index, which leaves nothing pressed.
            const QModelIndex hit = controlAt(mouse->position().toPoint());
            cells->setPressed(hit);
            updateCell(hit);
        }
        // The view makes the cell current, where the keys then act.
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        const QModelIndex pressed = cells->pressed();
        // Cleared wherever the button is let go, so dragging off a control before releasing
        // cancels the click.
        cells->setPressed(QModelIndex());
        updateCell(pressed);
        // Released over what was pressed, as a button clicks.
        if (pressed.isValid() && controlAt(mouse->position().toPoint()) == pressed)
            activate(pressed);
        return false;
    }
    default:
        return false;
    }
}

// Returns true when the key was used up. A row key with no current cell, or with a hidden current
// row, is used up without any effect, so the table does not act on it either.
bool ResultsTableControls::keyPress(QKeyEvent *event)
{
    userTouched = true;
    if (leaveTableOnCtrlTab(table, event))
        return true;
    const int key = event->key();
    const bool menuKey = key == Qt::Key_Menu
        || (key == Qt::Key_F10
            && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier);
    const bool rowKey = menuKey
        || (isPlain(event)
            && (key == Qt::Key_Space || key == Qt::Key_Delete || key == Qt::Key_Return
                || key == Qt::Key_Enter));
    if (!rowKey)
        return false;
    const QModelIndex current = table->currentIndex();
    const int row = current.row();
    if (!current.isValid() || table->isRowHidden(row))
        return true;
    if (menuKey)
        openMenu(row);
    else if (key == Qt::Key_Space)
        clickLock(row);
    else if (key == Qt::Key_Delete) {
        // The callback may hide the row before it returns; the current cell then has to move on,
        // or the next key would meet a hidden row and do nothing.
        clickTrash(row);
        moveOffHiddenRow(row);
    } else if (current.column() == cols.details)
        clickDetails(row);
    else if (rowActions.open)
        rowActions.open(row);
    return true;
}

void ResultsTableControls::focusIn(QFocusEvent *event)
{
    // A focusing click picks its own cell, so the current one is left alone.
    if (event->reason() == Qt::MouseFocusReason || table->rowCount() == 0)
        return;
    // Keys act on the current row: it is one the user can see.
    const QModelIndex current = table->currentIndex();
    const QRect area = table->viewport()->rect();
    if (current.isValid() && !table->isRowHidden(current.row())
        && area.intersects(table->visualRect(current)))
        return;
    // Starts at the top row in view and steps past hidden ones. If the row found lies outside the
    // viewport, the current cell stays as it was.
    int row = table->rowAt(0);
    while (row >= 0 && row < table->rowCount() && table->isRowHidden(row))
        ++row;
    if (row < 0 || row >= table->rowCount()
        || !area.intersects(table->visualRect(table->model()->index(row, 0))))
        return;
    const int column = current.isValid() ? current.column() : 0;
    // NoUpdate moves the current cell without changing the selection, and the column is kept where
    // there was one.
    table->selectionModel()->setCurrentIndex(table->model()->index(row, column),
                                             QItemSelectionModel::NoUpdate);
}

void ResultsTableControls::pointerAt(const QPoint &pos, bool inside)
{
    cells->setPointer(pos, inside);
    const QModelIndex hit = inside ? controlAt(pos) : QModelIndex();
    // Moves within the same control stop here, so repainting happens when the pointer goes onto or
    // off one.
    if (hit == QModelIndex(hovered))
        return;
    updateCell(hovered);
    hovered = hit;
    updateCell(hit);
    const ResultColumns::Kind kind = cols.kindOf(hit.column());
    if (hit.isValid() && (kind == ResultColumns::Details || kind == ResultColumns::Trash))
        table->viewport()->setCursor(Qt::PointingHandCursor);
    else
        table->viewport()->unsetCursor();
}

// The control's own rectangle decides, not the cell: a point beside the button in the same cell
// gives an invalid index.
QModelIndex ResultsTableControls::controlAt(const QPoint &pos) const
{
    const QModelIndex index = table->indexAt(pos);
    if (!index.isValid() || !cells->controlRect(index).contains(pos))
        return {};
    return index;
}

void ResultsTableControls::activate(const QModelIndex &index)
{
    const int row = index.row();
    const ResultColumns::Kind kind = cols.kindOf(index.column());
    if (kind == ResultColumns::Lock)
        clickLock(row);
    else if (kind == ResultColumns::Details)
        clickDetails(row);
    else if (kind == ResultColumns::Trash)
        clickTrash(row);
}

void ResultsTableControls::updateCell(const QModelIndex &index)
{
    if (index.isValid())
        table->viewport()->update(table->visualRect(index));
}

void ResultsTableControls::openMenu(int row)
{
    const QModelIndex path = table->model()->index(row, cols.path);
    if (!path.isValid())
        return;
    // Scrolled into view first, as the menu position is worked out from where the cell is drawn.
    // Sending the table's own signal takes the key the same way as a right click.
    table->scrollTo(path);
    emit table->customContextMenuRequested(table->visualRect(path).center());
}

void ResultsTableControls::moveOffHiddenRow(int row)
{
    if (!table->isRowHidden(row))
        return;
    // The next key acts on the row now in its place.
    const int next = rowShownInPlaceOf(table, row);
    // With no shown row to go to, the current cell stays on the hidden one, where keyPress()
    // ignores the row keys.
    if (next >= 0)
        table->setCurrentCell(next, table->currentColumn());
}

// Dropping the pressed cell too means a press begun on the old rows cannot end as a click on new
// ones.
void ResultsTableControls::forgetUser()
{
    userTouched = false;
    hovered = QPersistentModelIndex();
    batchCurrent = QPersistentModelIndex();
    cells->setPressed(QModelIndex());
}
