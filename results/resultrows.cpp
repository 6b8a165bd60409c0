/*
 * Sets up the results table, builds its rows and gives access to their state, which sits in data
 * roles of the cells. The entry and the bin mark ride on the path cell, the colour on the name
 * cell, and the lock and the trash button's state on their own cells. setupResultsTable has to run
 * first: it attaches the controls through which the accessors find their columns. Lock and trash
 * button are written separately, so a change of the lock needs applyLockToRow after it.
 */
#include "resultrows.h"

#include "celllabel.h"
#include "resultcelldelegate.h"
#include "resultcolumns.h"
#include "resultnameitem.h"
#include "resultstablecontrols.h"
#include "pathnames.h"
#include "timetext.h"

#include <QHeaderView>
#include <QPersistentModelIndex>
#include <QTableWidget>
#include <QTableWidgetItem>

namespace {

// Null for a table without controls; the accessors below then answer with false or an empty value,
// and the setters do nothing.
const ResultColumns *columnsOf(const QTableWidget *table)
{
    const ResultsTableControls *controls = ResultsTableControls::of(table);
    return controls ? &controls->columns() : nullptr;
}

// Null for a place outside the table, and also for a cell that has no item yet, so callers test
// the result.
QTableWidgetItem *itemAt(const QTableWidget *table, int row, int column)
{
    if (!table || row < 0 || row >= table->rowCount() || column < 0)
        return nullptr;
    return table->item(row, column);
}

// Seen by a screen reader as the cell's name; drawn by nobody.
QTableWidgetItem *namedItem(const QString &accessibleName)
{
    auto *item = new QTableWidgetItem;
    item->setData(Qt::AccessibleTextRole, accessibleName);
    return item;
}

// The check state and its spoken form are written together, so that they cannot disagree.
void showLock(QTableWidgetItem *lock, bool locked)
{
    lock->setData(Qt::CheckStateRole, locked ? Qt::Checked : Qt::Unchecked);
    lock->setData(Qt::AccessibleTextRole,
                  locked ? QStringLiteral("已锁定") : QStringLiteral("未锁定"));
}

void showTrashEnabled(QTableWidgetItem *trash, bool enabled)
{
    // Why the button is off, where the pointer and a screen reader find it.
    const QString locked = QStringLiteral("已锁定：取消锁定后才能移入回收站");
    trash->setData(ResultRole::TrashEnabled, enabled);
    trash->setData(Qt::AccessibleDescriptionRole, enabled ? QStringLiteral("可用") : locked);
    // An empty QVariant takes the tool tip away again once the row is unlocked.
    trash->setData(Qt::ToolTipRole, enabled ? QVariant() : QVariant(locked));
}

// The header shows the keys, the path's with how to open it.
void setColumns(QTableWidget *table, const QStringList &columnKeys)
{
    // The change is made in a copy: columns are looked up by key in columnKeys, so the longer
    // label does not disturb that.
    QStringList labels = columnKeys;
    const int pathColumn = resultColumn(columnKeys, ResultKey::path());
    if (pathColumn >= 0)
        labels[pathColumn] = QStringLiteral("路径（双击或右键打开）");
    table->setColumnCount(int(labels.size()));
    table->setHorizontalHeaderLabels(labels);
}

void sizeColumns(QTableWidget *table, const QStringList &columnKeys)
{
    QHeaderView *header = table->horizontalHeader();
    header->setStyleSheet(QStringLiteral(
        "QHeaderView{background-color:#f0f0f0;}"
        "QHeaderView::section{height:32px;color:#000;border:1px solid #cbcbcb;"
        "border-left-width:0;background:transparent;}"));
    // This sets the mode of the whole header, so it comes before the path's own mode; the other
    // way round it would undo the stretch.
    header->setSectionResizeMode(QHeaderView::Interactive);
    const int pathColumn = resultColumn(columnKeys, ResultKey::path());
    if (pathColumn >= 0)
        header->setSectionResizeMode(pathColumn, QHeaderView::Stretch);

    // The path is left out: it stretches over whatever width these columns leave.
    const QList<QPair<QString, int>> widths = {
        {ResultKey::lock(), 40}, {ResultKey::name(), 100}, {ResultKey::time(), 140},
        {ResultKey::details(), 70}, {ResultKey::trash(), 90}};
    for (const auto &width : widths) {
        const int column = resultColumn(columnKeys, width.first);
        if (column >= 0)
            table->setColumnWidth(column, width.second);
    }
}

// Inserts an empty row at row, or at the end for a row past it, and returns
// it. It becomes the current cell unless the user has been at work in the
// table since it was last emptied, or it has the keyboard focus and a
// current cell: the current cell is where their keys act.
int insertRowAt(QTableWidget *table, int row)
{
    // After "清空" during a search the rows still to come point past the end.
    row = qBound(0, row, table->rowCount());
    // The row goes in without items. It may become the current cell below while still empty, so
    // whoever hears of that change reads an empty entry from it.
    table->insertRow(row);
    ResultsTableControls *controls = ResultsTableControls::of(table);
    if (!controls)
        table->setCurrentCell(row, 0);
    else if (!controls->touched()
             && (!table->hasFocus() || !table->currentIndex().isValid()))
        controls->makeCurrent(table->model()->index(row, 0));
    // The row after bounding, which may not be the one asked for: row 12 in a table of 5 rows goes
    // in as row 5.
    return row;
}

// The first entry of a group starts locked, the others unlocked; trashItem starts its button to
// match.
QTableWidgetItem *lockItem(const DupEntry &entry)
{
    QTableWidgetItem *lock = namedItem(QString());
    showLock(lock, entry.isFirst);
    return lock;
}

// The whole entry is stored here beside the path text; resultRowEntry reads it back from this
// cell.
QTableWidgetItem *pathItem(const DupEntry &entry)
{
    auto *path = new QTableWidgetItem(entry.path);
    path->setData(ResultRole::Entry, QVariant::fromValue(entry));
    path->setToolTip(plainToolTip(entry.path));
    return path;
}

// The colour is kept under a role of its own, where resultRowColour finds it.
QTableWidgetItem *nameItem(const DupEntry &entry, const QString &colour)
{
    auto *item = new ResultNameItem(fileNameOfPath(entry.path));
    item->setData(ResultRole::Colour, colour);
    return item;
}

QTableWidgetItem *timeItem(const DupEntry &entry)
{
    const QString time = epochSecsToText(QStringLiteral("yyyy-MM-dd hh:mm:ss"), entry.mtime);
    QTableWidgetItem *item = namedItem(time);
    item->setData(Qt::DisplayRole, time);
    return item;
}

QTableWidgetItem *trashItem(const DupEntry &entry)
{
    QTableWidgetItem *trash = namedItem(QStringLiteral("移入回收站"));
    showTrashEnabled(trash, !entry.isFirst);
    return trash;
}

} // namespace

// The order of the keys is the order of the columns in a table set up with them.
QStringList resultColumnKeys()
{
    return {ResultKey::lock(), ResultKey::path(),    ResultKey::name(),
            ResultKey::time(), ResultKey::details(), ResultKey::trash()};
}

int resultColumn(const QStringList &columnKeys, const QString &key)
{
    return int(columnKeys.indexOf(key));
}

void setupResultsTable(QTableWidget *table, const QStringList &columnKeys)
{
    // The columns must exist before sizeColumns gives them modes and widths by number.
    setColumns(table, columnKeys);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->setDefaultSectionSize(36);
    table->setAlternatingRowColors(true);
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    // Tab moves on to the next widget; the arrow keys move between cells.
    table->setTabKeyNavigation(false);
    table->setAccessibleName(QStringLiteral("查找结果"));

    const ResultColumns columns(columnKeys);
    auto *delegate = new ResultCellDelegate(table, columns);
    table->setItemDelegate(delegate);
    // No pointer is kept here: the functions of this code reach the controls again through
    // ResultsTableControls::of.
    new ResultsTableControls(table, columns, delegate);

    sizeColumns(table, columnKeys);
    table->setStyleSheet(QStringLiteral(
        "QPushButton{background-color:#16a085;border:1px solid #16a085;color:#fff;height:22px;}"
        "QPushButton:hover{background-color:#10ac84;border:1px solid #10ac84;}"
        "QPushButton:disabled{background-color:#eee;border:1px solid #ccc;color:#666;}"));
}

void setResultRowActions(QTableWidget *table, const ResultRowActions &actions)
{
    if (ResultsTableControls *controls = ResultsTableControls::of(table))
        controls->setActions(actions);
}

QString groupColour(int groupCount)
{
    static const QStringList colours = {QStringLiteral("#f90"), QStringLiteral("#6cc"),
                                        QStringLiteral("#9c0")};
    // Adding 3 before the second remainder keeps the index in 0 to 2 for a negative count too: 1
    // gives "#6cc", 3 gives "#f90", and -1 gives 2, "#9c0".
    return colours.at(((groupCount % 3) + 3) % 3);
}

int buildResultRow(QTableWidget *table, const QStringList &columnKeys, int row,
                   const DupEntry &entry, const QString &colour)
{
    const ResultColumns columns(columnKeys);
    // From here on row is the place the row really took, which the cells and the caller need.
    row = insertRowAt(table, row);
    // setItem hands the item to the table. An item whose key has no column is deleted here, as
    // nobody else would own it.
    const auto put = [table, row](int column, QTableWidgetItem *item) {
        if (column >= 0 && column < table->columnCount())
            table->setItem(row, column, item);
        else
            delete item;
    };
    put(columns.lock, lockItem(entry));
    put(columns.path, pathItem(entry));
    put(columns.name, nameItem(entry, colour));
    put(columns.time, timeItem(entry));
    put(columns.details, namedItem(QStringLiteral("查看")));
    put(columns.trash, trashItem(entry));
    return row;
}

DupEntry resultRowEntry(const QTableWidget *table, int row)
{
    const ResultColumns *columns = columnsOf(table);
    const QTableWidgetItem *path = columns ? itemAt(table, row, columns->path) : nullptr;
    // The role holds a copy made when the row was built; later changes of lock or bin mark do not
    // show in it.
    return path ? path->data(ResultRole::Entry).value<DupEntry>() : DupEntry();
}

// A row that is not there counts as unlocked, yet resultRowTrashEnabled says false for it too; one
// is not simply the opposite of the other.
bool resultRowLocked(const QTableWidget *table, int row)
{
    const ResultColumns *columns = columnsOf(table);
    const QTableWidgetItem *lock = columns ? itemAt(table, row, columns->lock) : nullptr;
    return lock && lock->data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

void setResultRowLocked(QTableWidget *table, int row, bool locked)
{
    const ResultColumns *columns = columnsOf(table);
    if (QTableWidgetItem *lock = columns ? itemAt(table, row, columns->lock) : nullptr)
        showLock(lock, locked);
}

bool resultRowTrashEnabled(const QTableWidget *table, int row)
{
    const ResultColumns *columns = columnsOf(table);
    const QTableWidgetItem *trash = columns ? itemAt(table, row, columns->trash) : nullptr;
    return trash && trash->data(ResultRole::TrashEnabled).toBool();
}

QString resultRowColour(const QTableWidget *table, int row)
{
    const ResultColumns *columns = columnsOf(table);
    const QTableWidgetItem *name = columns ? itemAt(table, row, columns->name) : nullptr;
    return name ? name->data(ResultRole::Colour).toString() : QString();
}

QString resultCellText(const QTableWidget *table, int row, int column)
{
    const ResultColumns *columns = columnsOf(table);
    const QTableWidgetItem *item = itemAt(table, row, column);
    if (!columns || !item || column == columns->lock)
        return QString();
    // The path cell has no accessible text of its own, so its display text is taken. The two
    // button cells are the reverse: their words are stored as accessible text alone.
    return column == columns->path ? item->text()
                                   : item->data(Qt::AccessibleTextRole).toString();
}

QRect resultControlRect(const QTableWidget *table, int row, int column)
{
    const ResultsTableControls *controls = ResultsTableControls::of(table);
    if (!controls || row < 0 || row >= table->rowCount())
        return {};
    return controls->delegate()->controlRect(table->model()->index(row, column));
}

// Reads the lock back from the lock cell, so the lock must be set before this is called.
void applyLockToRow(QTableWidget *table, int row)
{
    const ResultColumns *columns = columnsOf(table);
    if (QTableWidgetItem *trash = columns ? itemAt(table, row, columns->trash) : nullptr)
        showTrashEnabled(trash, !resultRowLocked(table, row));
}

// Hiding is kept by the table view, not in a cell. The table must not be null here.
bool isResultRowHidden(const QTableWidget *table, int row)
{
    return table->isRowHidden(row);
}

void setResultRowHidden(QTableWidget *table, int row, bool hidden)
{
    table->setRowHidden(row, hidden);
}

// The mark is not written when a row is built, so a new row reads as not in the bin.
bool resultRowInBin(const QTableWidget *table, int row)
{
    const ResultColumns *columns = columnsOf(table);
    const QTableWidgetItem *path = columns ? itemAt(table, row, columns->path) : nullptr;
    return path && path->data(ResultRole::InBin).toBool();
}

void setResultRowInBin(QTableWidget *table, int row, bool inBin)
{
    const ResultColumns *columns = columnsOf(table);
    if (QTableWidgetItem *path = columns ? itemAt(table, row, columns->path) : nullptr)
        path->setData(ResultRole::InBin, inBin);
}

QPersistentModelIndex resultRowHandle(const QTableWidget *table, int row)
{
    // Column 0 merely stands for the row; the handle follows the row, not a cell's content.
    return QPersistentModelIndex(table->model()->index(row, 0));
}

int resultRowOf(const QPersistentModelIndex &handle)
{
    // Callers must test for -1 before using the row, since the row may have gone with a clearing
    // of the table.
    return handle.isValid() ? handle.row() : -1;
}
