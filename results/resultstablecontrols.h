#ifndef RESULTSTABLECONTROLS_H
#define RESULTSTABLECONTROLS_H

#include "resultcolumns.h"
#include "resultrows.h"

#include <QObject>
#include <QPersistentModelIndex>

class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QTableWidget;
class ResultCellDelegate;

// Works the drawn controls of the results table as the widgets in its cells
// would work: the pointer hovers, presses and clicks the lock box and the
// details and trash buttons; on the current row Space, Delete and Return do
// what a click does, and the Menu key or Shift+F10 open the path's menu.
// Tab leaves the table, the arrow keys move between its cells. It also
// tells whether the user has been at work in the table since it was last
// emptied, so that rows going in leave their current cell and view alone.
class ResultsTableControls : public QObject
{
public:
    ResultsTableControls(QTableWidget *table, const ResultColumns &columns,
                         ResultCellDelegate *delegate);

    // The controls of a table set up by setupResultsTable, or null.
    static ResultsTableControls *of(const QTableWidget *table);

    const ResultColumns &columns() const { return cols; }
    ResultCellDelegate *delegate() const { return cells; }
    void setActions(const ResultRowActions &actions) { rowActions = actions; }
    const ResultRowActions &actions() const { return rowActions; }

    // Clicked, pressed a key in, scrolled or wheeled since the table was
    // last emptied.
    bool touched() const { return userTouched; }
    // Rows going in must not move what the user sees: touched, with the
    // keyboard focus, or with the pointer over the rows.
    bool holdsStill() const;
    // The row whose place on screen rows going in keep: the one under the
    // pointer, else the top one; -1 with no rows in view.
    int anchorRow() const;

    // Inside a batch the current cell moves once, at its end: each move
    // lays out the whole table.
    void beginBatch() { ++batchDepth; }
    void endBatch();
    // Makes the cell current now, or at the end of the batch.
    void makeCurrent(const QModelIndex &index);

    // What a click on the lock box, the details or trash button of row does.
    void clickLock(int row);
    void clickDetails(int row);
    void clickTrash(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool viewportEvent(QEvent *event);
    bool keyPress(QKeyEvent *event);
    void focusIn(QFocusEvent *event);
    void pointerAt(const QPoint &pos, bool inside);
    QModelIndex controlAt(const QPoint &pos) const;
    void activate(const QModelIndex &index);
    void updateCell(const QModelIndex &index);
    void openMenu(int row);
    void moveOffHiddenRow(int row);
    void forgetUser();

    QTableWidget *table;
    ResultColumns cols;
    ResultCellDelegate *cells;
    ResultRowActions rowActions;
    QPersistentModelIndex hovered;
    QPersistentModelIndex batchCurrent;
    int batchDepth = 0;
    bool userTouched = false;
};

#endif
