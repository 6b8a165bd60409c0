#ifndef DIRPATHSKEYS_H
#define DIRPATHSKEYS_H

#include <QObject>

class QTableWidget;

// Delete on the current row of the folder table presses its "删除" button;
// the current cell then moves to the next row still shown. Ctrl+Tab leaves
// the table as Tab does.
class DirPathsKeys : public QObject
{
public:
    explicit DirPathsKeys(QTableWidget *table);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTableWidget *table;
};

#endif
