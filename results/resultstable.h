#ifndef RESULTSTABLE_H
#define RESULTSTABLE_H

#include "dupentry.h"
#include "resultstally.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QModelIndex;
class QPoint;
class ResultsModel;
class ResultsView;

// The results table as the window sees it: the view and its model. Rows go
// in a batch at a time; a double click on a path opens its file, the path's
// context menu its folder and the further actions; what needs the window is
// asked by a signal.
class ResultsTable : public QObject
{
    Q_OBJECT

public:
    ResultsTable(ResultsView *view, QObject *parent);

    ResultsView *view() const;
    ResultsModel *model() const;

    // Puts a row for entry in at row (past the end: appended), coloured by
    // its group; inside a ResultsTableBatch it goes in with the batch.
    void addResultRow(int row, const DupEntry &entry);
    // The rows, with those the running batch still holds.
    int rowCount() const;
    // Empties the table; the group colours go on where they were, as after
    // a new search.
    void removeRows();
    // Empties the table and starts the group colours again ("清空").
    void clear();
    // The groups, rows and bytes shown now, and what went to the bin.
    ResultsTally tally() const;
    void setSameNameOnly(bool only);
    bool sameNameOnly() const;

    // The further actions of the path cell's context menu, after "打开文件夹".
    void setMenuActions(const QList<QAction *> &actions) { menuActions = actions; }

signals:
    // Rows were hidden or shown again.
    void shownRowsChanged();
    // The path cell's menu is about to open on row.
    void menuOpening(int row);
    void trashRequested(int row);
    void detailsRequested(const DupEntry &entry);

private:
    void showMenu(const QPoint &pos);
    void open(const QModelIndex &index);

    QPointer<ResultsView> table;
    QPointer<ResultsModel> rows;
    QList<QAction *> menuActions;
};

#endif
