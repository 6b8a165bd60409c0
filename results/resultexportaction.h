#ifndef RESULTEXPORTACTION_H
#define RESULTEXPORTACTION_H

#include <QObject>
#include <QPointer>

class QAction;
class QWidget;
class ResultsTable;

// "导出结果…" of the path cell's menu: asks where to save, then writes the
// shown rows, in table order, as CSV or as JSON, whole or not at all, and
// says how it went. Off while a search runs, its rows still go in or files
// go to the bin.
class ResultExportAction : public QObject
{
    Q_OBJECT

public:
    ResultExportAction(ResultsTable *results, QWidget *dialogParent, QObject *parent);

    QAction *action() const { return exportAction; }
    void setSearchActive(bool active);
    void setTrashBusy(bool busy);

    void exportResults();

private:
    bool canAct() const;
    void updateAction();

    QPointer<ResultsTable> results;
    QPointer<QWidget> dialogParent;
    QAction *exportAction = nullptr;
    bool searchActive = false;
    bool trashBusy = false;
};

#endif
