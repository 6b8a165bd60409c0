#ifndef RESULTLOCKACTIONS_H
#define RESULTLOCKACTIONS_H

#include "lockrules.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QAction;
class QMenu;
class ResultsTable;

// The locks of the path cell's menu: the submenu "按规则锁定" and
// "锁定此文件夹中的所有文件" / "取消锁定此文件夹中的所有文件", which act on the
// folder of the row the menu was opened on. Each sets the locks of every
// shown row in one step. None of them runs while a search runs, its rows
// still go in or files go to the bin.
class ResultLockActions : public QObject
{
    Q_OBJECT

public:
    ResultLockActions(ResultsTable *results, QObject *parent);
    ~ResultLockActions() override;

    // For the menu, in order: the submenu, then the two folder items.
    QList<QAction *> menuActions() const;

    // The first folder of the search whose rows the table shows.
    void setFirstFolder(const QString &folder) { firstFolder = folder; }
    void setSearchActive(bool active);
    void setTrashBusy(bool busy);

    void applyRule(LockRule rule, const QString &folder = QString());
    void lockFolder(const QString &folder, bool locked);

private:
    // folder names the member holding the folder the rule keeps, if any.
    void addRule(const QString &text, LockRule rule, QString ResultLockActions::*folder = nullptr);
    void menuOpening(int row);
    bool canAct() const;
    void updateActions();

    QPointer<ResultsTable> results;
    std::unique_ptr<QMenu> rules;
    QAction *lockFolderAction = nullptr;
    QAction *unlockFolderAction = nullptr;
    QString firstFolder;
    // The folder of the row the menu was last opened on.
    QString menuFolder;
    bool searchActive = false;
    bool trashBusy = false;
};

#endif
