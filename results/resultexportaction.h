#ifndef RESULTEXPORTACTION_H
#define RESULTEXPORTACTION_H

#include "resultsexport.h"

#include <QObject>
#include <QPointer>

class QAction;
class QWidget;
class ResultsTable;

// The file to write and its format, for the name the save dialog gave back
// with the type chosen in it. A name ending in ".csv" or ".json" (in any
// case) decides both; the chosen type decides the format of any other name,
// and adds its extension to a name without one. The native Windows dialog adds the chosen type's
// extension to every name that lacks it, "结果.json" becoming "结果.json.csv": when
// `dialogAddsExtension`, an extension of the other type before the added
// one is taken for what was typed.
struct ExportTarget
{
    QString path;
    ExportFormat format = ExportFormat::Csv;
};
ExportTarget exportTargetFor(const QString &chosen, ExportFormat chosenType,
                             bool dialogAddsExtension);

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
