#ifndef RESULTORDERACTIONS_H
#define RESULTORDERACTIONS_H

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QActionGroup;
class ResultsModel;

// "按可释放空间排序" and "按查找顺序排列" of the path cell's menu: the groups
// by the space each frees, largest first, or back in the search's order.
// The one in force is checked. Both are off while a search runs or its rows
// still go in (the search puts its rows in by their place in its order),
// and while files go to the bin or come back.
class ResultOrderActions : public QObject
{
    Q_OBJECT

public:
    ResultOrderActions(ResultsModel *model, QObject *parent);

    QList<QAction *> menuActions() const { return {bySpace, bySearch}; }
    QAction *bySpaceAction() const { return bySpace; }
    QAction *bySearchAction() const { return bySearch; }

    void setSearchActive(bool active);
    void setTrashBusy(bool busy);

private:
    void putInOrder(bool space);
    void showOrder();
    bool canAct() const;
    void updateActions();

    QPointer<ResultsModel> model;
    QActionGroup *group = nullptr;
    QAction *bySpace = nullptr;
    QAction *bySearch = nullptr;
    bool searchActive = false;
    bool trashBusy = false;
};

#endif
