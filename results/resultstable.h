#ifndef RESULTSTABLE_H
#define RESULTSTABLE_H

#include "dupentry.h"
#include "resultactions.h"
#include "resultstally.h"

#include <QList>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStringList>
#include <QTableWidget>

class QAction;
class QPoint;
class QTableWidgetItem;

// The results table as the window sees it: the table widget with its column
// keys and the number of groups shown. It sets the widget up, adds rows in
// their group colours, keeps each trash button in step with its lock box and
// opens a file or its folder; what needs the window is asked by a signal.
class ResultsTable : public QObject
{
    Q_OBJECT

public:
    ResultsTable(QTableWidget *table, QObject *parent);

    QTableWidget *widget() const { return table; }
    const QStringList &columnKeys() const { return keys; }
    // Group-opening rows added since construction or the last clear().
    int groupCount() const { return groups; }

    // Inserts a row for entry at row (past the end: appended), coloured by its group.
    void addResultRow(int row, const DupEntry &entry);
    int rowCount() const;
    // Empties the table; the group colours go on where they were, as after
    // a new search.
    void removeRows();
    // Empties the table and starts the group colours again ("清空").
    void clear();
    // The rows as the moves to the bin see them; a row number is good until
    // the next insert, a handle follows its row.
    DupEntry rowEntry(int row) const;
    QPersistentModelIndex rowHandle(int row) const;
    // The row a handle is at now, or -1 once the table was cleared.
    static int rowOf(const QPersistentModelIndex &handle);
    void setRowHidden(int row, bool hidden);
    // Marks a row hidden by a move as one whose file went to the bin.
    void setRowInBin(int row, bool inBin);
    // The groups, rows and bytes shown now, and what went to the bin.
    ResultsTally tally() const;
    // The rows "将所有未锁定的文件移入回收站" moves.
    QList<int> rowsForBulkTrash() const;
    // The groups of the rows put in since the last search started only
    // share a name: their contents were never compared.
    void setSameNameOnly(bool only) { groupsShareNameOnly = only; }
    bool sameNameOnly() const { return groupsShareNameOnly; }
    // A row's trash button: its file to the bin, the row hidden once it
    // went, a failed move told.
    RowTrashResult trashRow(int row, const DupEntry &entry);

    // The further actions of the path cell's context menu, after "打开文件夹".
    void setMenuActions(const QList<QAction *> &actions) { menuActions = actions; }

signals:
    // Rows were hidden or shown again.
    void shownRowsChanged();
    // The path cell's menu is about to open on row.
    void menuOpening(int row);
    void trashRequested(int row, const DupEntry &entry);
    void detailsRequested(const DupEntry &entry);

private:
    void showMenu(const QPoint &pos);
    void open(const QTableWidgetItem *item);

    QPointer<QTableWidget> table;
    QStringList keys;
    int groups = 0;
    bool groupsShareNameOnly = false;
    QList<QAction *> menuActions;
};

#endif
