/*
 * Offers the two row orders as checkable actions of one exclusive group. A pick goes through
 * putInOrder, which changes the model when nothing forbids it; showOrder then sets the check mark
 * from the model, so the mark tells the order in force and not the last click. The search and
 * trash flags, set from outside, decide whether the actions are enabled.
 */
#include "resultorderactions.h"

#include "resultsmodel.h"

#include <QAction>
#include <QActionGroup>

ResultOrderActions::ResultOrderActions(ResultsModel *model, QObject *parent)
    : QObject(parent)
    , model(model)
    , group(new QActionGroup(this))
    , bySpace(new QAction(QStringLiteral("按可释放空间排序"), this))
    , bySearch(new QAction(QStringLiteral("按查找顺序排列"), this))
{
    for (QAction *action : {bySpace, bySearch}) {
        action->setCheckable(true);
        group->addAction(action);
    }
    bySpace->setObjectName(QStringLiteral("orderBySpace"));
    bySearch->setObjectName(QStringLiteral("orderBySearch"));
    // Queued, as every pick of the menu: it runs once the menu has closed.
    connect(
        bySpace, &QAction::triggered, this, [this] { putInOrder(true); }, Qt::QueuedConnection);
    connect(
        bySearch, &QAction::triggered, this, [this] { putInOrder(false); }, Qt::QueuedConnection);
    if (model)
        connect(model, &ResultsModel::orderChanged, this, &ResultOrderActions::showOrder);
    showOrder();
    updateActions();
}

void ResultOrderActions::setSearchActive(bool active)
{
    searchActive = active;
    updateActions();
}

void ResultOrderActions::setTrashBusy(bool busy)
{
    trashBusy = busy;
    updateActions();
}

// Picked again, the space order is worked out anew: moves since have
// changed what each group frees.
void ResultOrderActions::putInOrder(bool space)
{
    // The pick was queued, so a search or a move may have begun since the click.
    if (canAct())
        model->setOrder(space ? ResultOrder::FreeableSpace : ResultOrder::Search);
    // A pick refused still shows the order in force.
    showOrder();
}

void ResultOrderActions::showOrder()
{
    // Without a model the search order is checked. setChecked does not emit triggered, so this
    // starts no new pick.
    const bool space = model && model->order() == ResultOrder::FreeableSpace;
    (space ? bySpace : bySearch)->setChecked(true);
}

bool ResultOrderActions::canAct() const
{
    return model && !searchActive && !trashBusy;
}

void ResultOrderActions::updateActions()
{
    const bool enabled = !searchActive && !trashBusy;
    // A reason is given when the bin alone is in the way; during a search the tool tip is the
    // action's own text.
    const QString why = !enabled && trashBusy && !searchActive
        ? QStringLiteral("正在移入回收站或撤销，完成或终止之后才能排序")
        : QString();
    for (QAction *action : menuActions()) {
        action->setEnabled(enabled);
        action->setToolTip(why.isEmpty() ? action->text() : why);
        action->setStatusTip(why);
    }
}
