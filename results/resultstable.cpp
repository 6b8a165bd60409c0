#include "resultstable.h"

#include "bulktrash.h"
#include "resultcolumns.h"
#include "resultrows.h"

#include <QTableWidget>

ResultsTable::ResultsTable(QTableWidget *table, QObject *parent)
    : QObject(parent)
    , table(table)
    , keys(resultColumnKeys())
{
    setupResultsTable(table, keys);
    connect(table, &QTableWidget::customContextMenuRequested, this, &ResultsTable::showMenu);
    connect(table, &QTableWidget::itemDoubleClicked, this, &ResultsTable::open);
    ResultRowActions rowActions;
    rowActions.lockChanged = [this](int row) { applyLockToRow(this->table, row); };
    rowActions.trash = [this](int row, const DupEntry &entry) { emit trashRequested(row, entry); };
    rowActions.details = [this](const DupEntry &entry) { emit detailsRequested(entry); };
    rowActions.open = [this](int row) {
        open(this->table->item(row, ResultColumns(keys).path));
    };
    setResultRowActions(table, rowActions);
}

void ResultsTable::addResultRow(int row, const DupEntry &entry)
{
    if (entry.isFirst)
        ++groups;
    buildResultRow(table, keys, row, entry, groupColour(groups));
}

int ResultsTable::rowCount() const
{
    return table ? table->rowCount() : 0;
}

DupEntry ResultsTable::rowEntry(int row) const
{
    return resultRowEntry(table, row);
}

QPersistentModelIndex ResultsTable::rowHandle(int row) const
{
    return resultRowHandle(table, row);
}

int ResultsTable::rowOf(const QPersistentModelIndex &handle)
{
    return resultRowOf(handle);
}

void ResultsTable::setRowHidden(int row, bool hidden)
{
    if (isResultRowHidden(table, row) == hidden)
        return;
    setResultRowHidden(table, row, hidden);
    emit shownRowsChanged();
}

void ResultsTable::setRowInBin(int row, bool inBin)
{
    setResultRowInBin(table, row, inBin);
}

ResultsTally ResultsTable::tally() const
{
    return tallyResultRows(table);
}

QList<int> ResultsTable::rowsForBulkTrash() const
{
    return ::rowsForBulkTrash(table);
}

RowTrashResult ResultsTable::trashRow(int row, const DupEntry &entry)
{
    const RowTrashResult result = trashResultRow(table, row, entry);
    if (rowGoesAfter(result.outcome))
        emit shownRowsChanged();
    return result;
}

void ResultsTable::removeRows()
{
    table->clearContents();
    table->setRowCount(0);
}

void ResultsTable::clear()
{
    removeRows();
    groups = 0;
}

void ResultsTable::showMenu(const QPoint &pos)
{
    const QTableWidgetItem *item = table->itemAt(pos);
    if (item && item->column() == ResultColumns(keys).path)
        emit menuOpening(item->row());
    runResultMenu(table, keys, pos, menuActions);
}

void ResultsTable::open(const QTableWidgetItem *item)
{
    openResultItem(item, keys);
}
