/*
 * Shows the rows of a ResultsModel in a table and turns mouse and keyboard input into changes to
 * that model or into signals. Clicks reported by the delegate and keys on the current row go
 * through the same click functions, so both meet the same checks. The model decides which rows are
 * hidden, and the view copies that state when data or order changes. User input sets a flag that
 * lasts until the model is reset; while it is set, inserted rows leave the current cell alone.
 */
#include "resultsview.h"

#include "resultcelldelegate.h"
#include "resultsmodel.h"
#include "shownrow.h"
#include "tableleave.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

namespace {

// Keys on the number pad arrive with KeypadModifier set, so that bit is masked out: its Enter
// counts as plain, Ctrl+Enter does not.
bool isPlain(const QKeyEvent *event)
{
    return (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

ResultsView::ResultsView(QWidget *parent)
    : QTableView(parent)
    , rows(new ResultsModel(this))
    , cells(new ResultCellDelegate(this))
{
    // Comes before the connections below: slots run in the order they were connected, so the view
    // takes in a model change before the handlers here ask it about rows.
    setModel(rows);
    setItemDelegate(cells);
    setUp();
    connect(cells, &ResultCellDelegate::controlClicked, this, &ResultsView::activate);
    // setValue() does not emit actionTriggered, so scrolling done by code is not taken for the
    // user's.
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this] { userTouched = true; });
    connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this] { userTouched = true; });
    connect(rows, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int, int last) { rowsPutIn(last); });
    connect(rows, &QAbstractItemModel::modelReset, this, &ResultsView::forgetUser);
    connect(rows, &QAbstractItemModel::dataChanged, this, &ResultsView::followHidden);
    // Rows put in another order keep whether they are shown.
    connect(rows, &QAbstractItemModel::layoutChanged, this, [this] {
        // An empty table has no last row to index. The empty role list makes followHidden() check
        // the whole range.
        if (rows->rowCount() > 0)
            followHidden(rows->index(0, 0), rows->index(rows->rowCount() - 1, 0), {});
    });
}

void ResultsView::setUp()
{
    // Nothing is ever selected, so the current cell alone tells which row the keys act on.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setDefaultSectionSize(36);
    setAlternatingRowColors(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Tab moves on to the next widget; the arrow keys move between cells.
    setTabKeyNavigation(false);
    setAccessibleName(QStringLiteral("查找结果"));
    // The delegate draws the control under the pointer hovered.
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);

    QHeaderView *header = horizontalHeader();
    header->setStyleSheet(
        QStringLiteral("QHeaderView{background-color:#f0f0f0;}"
                       "QHeaderView::section{height:32px;color:#000;border:1px solid #cbcbcb;"
                       "border-left-width:0;background:transparent;}"));
    // The call without a column sets all sections, so it has to come before the path column gets
    // its own mode.
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(ResultsModel::PathColumn, QHeaderView::Stretch);
    setColumnWidth(ResultsModel::LockColumn, 40);
    setColumnWidth(ResultsModel::NameColumn, 100);
    setColumnWidth(ResultsModel::TimeColumn, 140);
    setColumnWidth(ResultsModel::DetailsColumn, 70);
    setColumnWidth(ResultsModel::TrashColumn, 90);
    setStyleSheet(QStringLiteral(
        "QPushButton{background-color:#16a085;border:1px solid #16a085;color:#fff;height:22px;}"
        "QPushButton:hover{background-color:#10ac84;border:1px solid #10ac84;}"
        "QPushButton:disabled{background-color:#eee;border:1px solid #ccc;color:#666;}"));
}

int ResultsView::rowCount() const
{
    return rows->rowCount();
}

QRect ResultsView::controlRect(int row, int column) const
{
    if (row < 0 || row >= rows->rowCount())
        return {};
    return cells->controlRect(rows->index(row, column));
}

bool ResultsView::holdsStill() const
{
    return userTouched || hasFocus() || viewport()->underMouse();
}

int ResultsView::anchorRow() const
{
    int row = -1;
    if (viewport()->underMouse())
        row = rowAt(viewport()->mapFromGlobal(QCursor::pos()).y());
    // The pointer may be over the empty space below the last row, where rowAt() gives -1; the top
    // row then serves.
    return row >= 0 ? row : rowAt(0);
}

void ResultsView::endBatch()
{
    // Batches nest: from depth 2 the first call only lowers it to 1, the second reaches 0 and
    // moves the current cell. A call at depth 0 does nothing, and a kept cell whose row has since
    // been removed is no longer valid and is skipped.
    if (batchDepth > 0 && --batchDepth == 0 && batchCurrent.isValid()) {
        setCurrentIndex(batchCurrent);
        batchCurrent = QPersistentModelIndex();
    }
}

// A row put in becomes the current cell unless the user has been at work in
// the table since it was last emptied, or it has the keyboard focus and a
// current cell: the current cell is where their keys act.
void ResultsView::rowsPutIn(int last)
{
    if (userTouched || (hasFocus() && currentIndex().isValid()))
        return;
    const QModelIndex index = rows->index(last, 0);
    if (batchDepth > 0) {
        // Each insert in the batch overwrites the last, so one move to the newest row remains.
        batchCurrent = index;
        return;
    }
    // A row going in never scrolls the view.
    const bool scrolls = hasAutoScroll();
    // The view scrolls to a new current cell while auto scroll is on. The earlier setting is put
    // back for the arrow keys.
    setAutoScroll(false);
    setCurrentIndex(index);
    setAutoScroll(scrolls);
}

void ResultsView::followHidden(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                               const QList<int> &roles)
{
    // By Qt's convention an empty role list means anything may have changed, so it is not skipped.
    if (!roles.isEmpty() && !roles.contains(ResultsModel::HiddenRole))
        return;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const bool hidden = rows->isHidden(row);
        if (isRowHidden(row) != hidden)
            setRowHidden(row, hidden);
    }
    // The file of a row Delete was pressed on went after the key had
    // returned: its file goes beside the window's thread.
    if (deletedRow.isValid() && isRowHidden(deletedRow.row())) {
        const int row = deletedRow.row();
        deletedRow = QPersistentModelIndex();
        // If the user has gone to another row in the meantime, their current cell stays there.
        if (currentIndex().row() == row)
            moveOffHiddenRow(row);
    }
}

void ResultsView::clickLock(int row)
{
    if (row >= 0 && row < rows->rowCount())
        rows->setLocked(row, !rows->isLocked(row));
}

void ResultsView::clickDetails(int row)
{
    if (row >= 0 && row < rows->rowCount())
        emit detailsRequested(row);
}

void ResultsView::clickTrash(int row)
{
    // The trash button and the Delete key both come through here, so a locked row is refused for
    // either.
    if (row >= 0 && row < rows->rowCount() && !rows->isLocked(row))
        emit trashRequested(row);
}

void ResultsView::activate(const QModelIndex &index)
{
    switch (index.column()) {
    case ResultsModel::LockColumn:
        clickLock(index.row());
        break;
    case ResultsModel::DetailsColumn:
        clickDetails(index.row());
        break;
    case ResultsModel::TrashColumn:
        clickTrash(index.row());
        break;
    default:
        break;
    }
}

bool ResultsView::event(QEvent *event)
{
    // The Menu key is taken as a key press; the platform's own menu request
    // for it would open the menu a second time.
    if (event->type() == QEvent::ContextMenu
        && static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard) {
        event->accept();
        return true;
    }
    return QTableView::event(event);
}

void ResultsView::keyPressEvent(QKeyEvent *event)
{
    // Set before the key is sorted out, so arrow keys count as work in the table too.
    userTouched = true;
    if (leaveTableOnCtrlTab(this, event))
        return;
    const int key = event->key();
    // The Menu key counts with any modifier, F10 with Shift alone: Ctrl+Shift+F10 goes to the base
    // class.
    const bool menuKey = key == Qt::Key_Menu
        || (key == Qt::Key_F10 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier);
    const bool rowKey = menuKey
        || (isPlain(event)
            && (key == Qt::Key_Space || key == Qt::Key_Delete || key == Qt::Key_Return
                || key == Qt::Key_Enter));
    if (!rowKey) {
        QTableView::keyPressEvent(event);
        return;
    }
    // Taken even when no shown row is current, so the key does not pass on to a parent widget.
    event->accept();
    const QModelIndex current = currentIndex();
    const int row = current.row();
    if (!current.isValid() || isRowHidden(row))
        return;
    if (menuKey)
        openMenu(row);
    else if (key == Qt::Key_Space)
        clickLock(row);
    else if (key == Qt::Key_Delete) {
        clickTrash(row);
        // If the row is hidden by now, the next line moves on at once. Otherwise it is remembered,
        // and followHidden() moves on once it is hidden; the persistent index follows the row if
        // others are put in above it.
        deletedRow = isRowHidden(row) ? QPersistentModelIndex() : QPersistentModelIndex(current);
        moveOffHiddenRow(row);
    } else if (current.column() == ResultsModel::DetailsColumn)
        clickDetails(row);
    else
        emit openRequested(row);
}

void ResultsView::focusInEvent(QFocusEvent *event)
{
    // Comes first because the base class picks a cell by itself when none is current.
    showCurrentRow(event->reason());
    QTableView::focusInEvent(event);
}

void ResultsView::showCurrentRow(Qt::FocusReason reason)
{
    // A mouse press picks its own cell, so nothing is chosen for it here.
    if (reason == Qt::MouseFocusReason || rows->rowCount() == 0)
        return;
    // Keys act on the current row: it is one the user can see.
    const QModelIndex current = currentIndex();
    const QRect area = viewport()->rect();
    // A cell that is only partly in view is good enough to keep.
    if (current.isValid() && !isRowHidden(current.row()) && area.intersects(visualRect(current)))
        return;
    // Looks down from the top for a shown row: with 4 and 5 hidden, a start at 4 ends at 6. If
    // none is left or it lies out of view, the current cell stays.
    int row = rowAt(0);
    while (row >= 0 && row < rows->rowCount() && isRowHidden(row))
        ++row;
    if (row < 0 || row >= rows->rowCount() || !area.intersects(visualRect(rows->index(row, 0))))
        return;
    const int column = current.isValid() ? current.column() : 0;
    // The column is kept, and NoUpdate leaves the selection as it is.
    selectionModel()->setCurrentIndex(rows->index(row, column), QItemSelectionModel::NoUpdate);
}

void ResultsView::mousePressEvent(QMouseEvent *event)
{
    userTouched = true;
    // The view makes the cell current, where the keys then act.
    QTableView::mousePressEvent(event);
}

void ResultsView::mouseMoveEvent(QMouseEvent *event)
{
    // Off the rows no control is under the pointer.
    if (!indexAt(event->position().toPoint()).isValid())
        viewport()->unsetCursor();
    QTableView::mouseMoveEvent(event);
}

void ResultsView::wheelEvent(QWheelEvent *event)
{
    userTouched = true;
    QTableView::wheelEvent(event);
}

void ResultsView::openMenu(int row)
{
    const QModelIndex path = rows->index(row, ResultsModel::PathColumn);
    if (!path.isValid())
        return;
    // Scrolling comes first, since visualRect() depends on the scroll position. Its viewport
    // coordinates are what this signal carries for a scroll area.
    scrollTo(path);
    emit customContextMenuRequested(visualRect(path).center());
}

void ResultsView::moveOffHiddenRow(int row)
{
    if (!isRowHidden(row))
        return;
    // The next key acts on the row now in its place.
    const int next = rowShownInPlaceOf(this, row);
    // With no row to go to, the current cell stays on the hidden row, where keyPressEvent() does
    // nothing for row keys.
    if (next >= 0)
        setCurrentIndex(rows->index(next, currentIndex().column()));
}

void ResultsView::forgetUser()
{
    // Runs on a model reset. batchDepth is left alone, as an open batch still gets its endBatch().
    userTouched = false;
    batchCurrent = QPersistentModelIndex();
    cells->forgetPointer();
}
