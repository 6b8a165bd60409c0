/*
 * Sets the locks of the table's rows, by a rule or for one folder. Each pick is queued and ends in
 * applyRule or lockFolder, which work out the new locks from the model and hand them to setLocks
 * in one call. The folder of the row is stored when the menu opens, since the pick runs later. The
 * two busy flags both grey the actions out and stop a pick that was already queued.
 */
#include "resultlockactions.h"

#include "popupaccessible.h"
#include "resultsmodel.h"
#include "resultstable.h"

#include <QAction>
#include <QMenu>

// A QMenu takes only a widget as its parent, and parent here is a plain QObject, so the unique_ptr
// owns the menu instead.
ResultLockActions::ResultLockActions(ResultsTable *results, QObject *parent)
    : QObject(parent)
    , results(results)
    , rules(std::make_unique<QMenu>(QStringLiteral("按规则锁定")))
{
    rules->menuAction()->setObjectName(QStringLiteral("lockByRule"));
    announcePopupMenu(rules.get(), rules->title());
    addRule(QStringLiteral("保留最新的文件"), LockRule::Newest);
    addRule(QStringLiteral("保留最旧的文件"), LockRule::Oldest);
    addRule(QStringLiteral("保留路径最短的文件"), LockRule::ShortestPath);
    // Passed as a member pointer so that the folder is read when the rule runs; at this point it
    // is still empty.
    addRule(QStringLiteral("保留第一个文件夹中的文件"), LockRule::InFolder,
            &ResultLockActions::firstFolder);
    addRule(QStringLiteral("保留此文件夹中的文件"), LockRule::InFolder,
            &ResultLockActions::menuFolder);

    lockFolderAction = new QAction(QStringLiteral("锁定此文件夹中的所有文件"), this);
    unlockFolderAction = new QAction(QStringLiteral("取消锁定此文件夹中的所有文件"), this);
    connect(
        lockFolderAction, &QAction::triggered, this, [this] { lockFolder(menuFolder, true); },
        Qt::QueuedConnection);
    connect(
        unlockFolderAction, &QAction::triggered, this, [this] { lockFolder(menuFolder, false); },
        Qt::QueuedConnection);
    if (results)
        connect(results, &ResultsTable::menuOpening, this, &ResultLockActions::menuOpening);
    // Must follow the making of both folder actions, because updateActions goes through them
    // without a null test.
    updateActions();
}

// Defined here, where QMenu is a complete type, as the unique_ptr needs to delete it.
ResultLockActions::~ResultLockActions() = default;

QList<QAction *> ResultLockActions::menuActions() const
{
    return {rules->menuAction(), lockFolderAction, unlockFolderAction};
}

void ResultLockActions::setSearchActive(bool active)
{
    searchActive = active;
    updateActions();
}

void ResultLockActions::setTrashBusy(bool busy)
{
    trashBusy = busy;
    updateActions();
}

void ResultLockActions::applyRule(LockRule rule, const QString &folder)
{
    if (!canAct())
        return;
    ResultsModel *model = results->model();
    model->setLocks(rowLocksByRule(*model, rule, folder));
}

void ResultLockActions::lockFolder(const QString &folder, bool locked)
{
    if (!canAct() || folder.isEmpty())
        return;
    ResultsModel *model = results->model();
    model->setLocks(rowLocksInFolder(*model, folder, locked));
}

void ResultLockActions::addRule(const QString &text, LockRule rule,
                                QString ResultLockActions::*folder)
{
    QAction *action = rules->addAction(text);
    // Queued, as every pick of the menu: it runs once the menu has closed.
    connect(
        action, &QAction::triggered, this,
        [this, rule, folder] { applyRule(rule, folder ? this->*folder : QString()); },
        Qt::QueuedConnection);
}

void ResultLockActions::menuOpening(int row)
{
    menuFolder = results ? folderOfPath(results->model()->entry(row).path) : QString();
}

bool ResultLockActions::canAct() const
{
    return results && results->model() && !searchActive && !trashBusy;
}

void ResultLockActions::updateActions()
{
    const bool enabled = !searchActive && !trashBusy;
    // Why they are off while files go to the bin: the locks are what the
    // move goes by.
    const QString why = trashBusy && !searchActive
        ? QStringLiteral("正在移入回收站或撤销，完成或终止之后才能更改锁定")
        : QString();
    // The submenu is in this list as its menu action, so disabling that one closes off all its
    // rules.
    for (QAction *action : menuActions()) {
        action->setEnabled(enabled);
        action->setToolTip(why.isEmpty() ? action->text() : why);
        action->setStatusTip(why);
    }
}
