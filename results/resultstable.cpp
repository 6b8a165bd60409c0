/*
 * Joins a results view to its model for the window: what the view reports becomes an opened file,
 * a folder menu or a signal passed on, and the row calls go straight to the model. Both are held
 * in guarded pointers, which turn null once the object is destroyed. Batching is the model's work,
 * so a row just added can still be waiting there.
 */
#include "resultstable.h"

#include "localopen.h"
#include "resultsmodel.h"
#include "resultsview.h"

ResultsTable::ResultsTable(ResultsView *view, QObject *parent)
    : QObject(parent)
    , table(view)
    , rows(view->resultsModel())
{
    connect(view, &QWidget::customContextMenuRequested, this, &ResultsTable::showMenu);
    connect(view, &QAbstractItemView::doubleClicked, this, &ResultsTable::open);
    // The view names a row alone, while open() ignores other columns, so the index is built on the
    // path column.
    connect(view, &ResultsView::openRequested, this,
            [this](int row) { open(rows->index(row, ResultsModel::PathColumn)); });
    connect(view, &ResultsView::trashRequested, this, &ResultsTable::trashRequested);
    connect(view, &ResultsView::detailsRequested, this,
            [this](int row) { emit detailsRequested(rows->entry(row)); });
    connect(rows, &ResultsModel::shownRowsChanged, this, &ResultsTable::shownRowsChanged);
}

ResultsView *ResultsTable::view() const
{
    return table;
}

ResultsModel *ResultsTable::model() const
{
    return rows;
}

void ResultsTable::addResultRow(int row, const DupEntry &entry)
{
    rows->addEntry(row, entry);
}

int ResultsTable::rowCount() const
{
    // Counts rows a batch holds back, so this number is the right place to append during one.
    return rows ? rows->entryCount() : 0;
}

void ResultsTable::removeRows()
{
    rows->removeAll();
}

void ResultsTable::clear()
{
    rows->clear();
}

ResultsTally ResultsTable::tally() const
{
    return tallyResultRows(*rows);
}

void ResultsTable::setSameNameOnly(bool only)
{
    rows->setSameNameOnly(only);
}

bool ResultsTable::sameNameOnly() const
{
    return rows->sameNameOnly();
}

void ResultsTable::showMenu(const QPoint &pos)
{
    const QModelIndex index = table->indexAt(pos);
    // Empty space gives an invalid index with column -1, which ends here too.
    if (index.column() != ResultsModel::PathColumn)
        return;
    emit menuOpening(index.row());
    // The row may go while the menu runs its own event loop (a new search
    // clears the table), so its path is read first.
    const QString path = rows->entry(index.row()).path;
    if (runOpenFolderMenu(table->viewport()->mapToGlobal(pos), menuActions))
        openFolderShowing(path, this);
}

void ResultsTable::open(const QModelIndex &index)
{
    if (index.isValid() && index.column() == ResultsModel::PathColumn)
        openLocalFile(rows->entry(index.row()).path);
}
