#ifndef RESULTSVIEW_H
#define RESULTSVIEW_H

#include <QPersistentModelIndex>
#include <QTableView>

class ResultCellDelegate;
class ResultsModel;

// The results table: the rows of its own ResultsModel, drawn by one
// ResultCellDelegate. The pointer works the lock box and the details and
// trash buttons of a row; on the current row Space, Delete and Return do
// what a click does, and the Menu key or Shift+F10 open the path's menu.
// Tab leaves the table, the arrow keys move between its cells. It also
// tells whether the user has been at work in it since it was last
// emptied, so that rows going in leave their current cell and view alone.
class ResultsView : public QTableView
{
    Q_OBJECT

public:
    explicit ResultsView(QWidget *parent = nullptr);

    ResultsModel *resultsModel() const { return rows; }
    int rowCount() const;

    // Where the lock box, details or trash button of (row, column) is drawn,
    // in viewport coordinates; empty for the other cells and rows not there.
    QRect controlRect(int row, int column) const;

    // Rows going in must not move what the user sees: clicked, pressed a
    // key in, scrolled or wheeled since it was last emptied, with the
    // keyboard focus, or with the pointer over the rows.
    bool holdsStill() const;
    // The row whose place on screen rows going in keep: the one under the
    // pointer, else the top one; -1 with no rows in view.
    int anchorRow() const;

    // Inside a batch the current cell moves once, at its end: each move
    // lays out the whole table.
    void beginBatch() { ++batchDepth; }
    void endBatch();

    // What a click on the lock box, the details or trash button of row does.
    void clickLock(int row);
    void clickDetails(int row);
    void clickTrash(int row);

signals:
    void detailsRequested(int row);
    void trashRequested(int row);
    // Return on a cell other than the details: opens the file, as a double
    // click on its path does.
    void openRequested(int row);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void setUp();
    void rowsPutIn(int last);
    void showCurrentRow(Qt::FocusReason reason);
    void followHidden(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                      const QList<int> &roles);
    void activate(const QModelIndex &index);
    void openMenu(int row);
    void moveOffHiddenRow(int row);
    void forgetUser();

    ResultsModel *rows;
    ResultCellDelegate *cells;
    QPersistentModelIndex batchCurrent;
    // The row Delete was last pressed on, until its file has gone.
    QPersistentModelIndex deletedRow;
    int batchDepth = 0;
    bool userTouched = false;
};

#endif
