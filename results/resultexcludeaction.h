#ifndef RESULTEXCLUDEACTION_H
#define RESULTEXCLUDEACTION_H

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAction;
class ResultsModel;
class ResultsTable;

// The list of excluded folders with folder added as a full path, unless it
// is there already (the same folder with "\" or a trailing "/", and in
// another case where the platform ignores case).
QStringList withExcludedFolder(const QStringList &folders, const QString &folder, bool ignoreCase);
// The shown rows whose files lie in folder or below it.
QList<int> shownRowsInFolder(const ResultsModel &model, const QString &folder, bool ignoreCase);

// "排除此文件夹" of the path cell's menu: after asking, adds the folder of the
// row the menu was opened on to the excluded folders of set.conf, so that
// the next search leaves it out, and hides the rows that lie in it. When
// set.conf cannot be written it says so and hides nothing. Off while a
// search runs, its rows still go in or files go to the bin.
class ResultExcludeAction : public QObject
{
    Q_OBJECT

public:
    ResultExcludeAction(ResultsTable *results, QObject *parent);

    QAction *action() const { return excludeAction; }
    void setSearchActive(bool active);
    void setTrashBusy(bool busy);

    void excludeFolder(const QString &folder);

private:
    bool canAct() const;
    void updateAction();

    QPointer<ResultsTable> results;
    QAction *excludeAction = nullptr;
    // The folder of the row the menu was last opened on.
    QString menuFolder;
    bool searchActive = false;
    bool trashBusy = false;
};

#endif
