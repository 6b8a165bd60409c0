#include "resultstable.h"

#include "celllabel.h"
#include "cellwidget.h"
#include "pathnames.h"
#include "timetext.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTableWidgetItem>

namespace {

const QString lockKey = QStringLiteral("锁定");
const QString pathKey = QStringLiteral("路径");
const QString nameKey = QStringLiteral("文件名");
const QString timeKey = QStringLiteral("修改时间");
const QString detailsKey = QStringLiteral("详细信息");
const QString trashKey = QStringLiteral("操作");

const QString updateFilterName = QStringLiteral("offViewportUpdateFilter");

// Showing the table again after a batch shows every cell widget, and each
// posts itself an update. Taken, the update puts the widget on the window's
// list of widgets to paint, which is walked against all the widget's
// siblings: with thousands of cell widgets, most of them scrolled out of
// sight, that made each batch quadratic. A widget wholly outside the viewport
// paints nothing, so its update is dropped; scrolling or a move into view
// paints it then.
class OffViewportUpdateFilter : public QObject
{
public:
    explicit OffViewportUpdateFilter(QTableWidget *table)
        : QObject(table), table(table)
    {
        setObjectName(updateFilterName);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::UpdateLater || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        QWidget *viewport = table->viewport();
        if (!viewport->isAncestorOf(widget))
            return false;
        const QRect area(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
        return !area.intersects(viewport->rect());
    }

private:
    QTableWidget *table;
};

// Cell widgets fill their cell, where the toolkit's delegate would place
// them in a cell without text, icon or check mark, but without asking the
// style sheet for every widget at every layout of the table.
class CellWidgetDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &) const override
    {
        if (editor)
            editor->setGeometry(option.rect);
    }
};

QObject *updateFilterOf(QTableWidget *table)
{
    QObject *filter = table->findChild<QObject *>(updateFilterName, Qt::FindDirectChildrenOnly);
    return filter ? filter : new OffViewportUpdateFilter(table);
}

void setCell(QTableWidget *table, int row, int column, QWidget *widget)
{
    // A cell that is not there would not take the widget, which would leak.
    if (column < 0 || column >= table->columnCount() || row < 0 || row >= table->rowCount()) {
        delete widget;
        return;
    }
    table->setCellWidget(row, column, widget);
    QObject *filter = updateFilterOf(table);
    widget->installEventFilter(filter);
    const QList<QWidget *> inside = widget->findChildren<QWidget *>();
    for (QWidget *child : inside)
        child->installEventFilter(filter);
}

} // namespace

QStringList resultColumnKeys()
{
    return {lockKey, pathKey, nameKey, timeKey, detailsKey, trashKey};
}

int resultColumn(const QStringList &columnKeys, const QString &key)
{
    return columnKeys.indexOf(key);
}

void setupResultsTable(QTableWidget *table, const QStringList &columnKeys)
{
    table->setColumnCount(6);
    table->setHorizontalHeaderLabels({lockKey, QStringLiteral("路径（双击或右键打开）"), nameKey,
                                      timeKey, detailsKey, trashKey});
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->setDefaultSectionSize(36);
    table->setAlternatingRowColors(true);
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    table->setItemDelegate(new CellWidgetDelegate(table));

    QHeaderView *header = table->horizontalHeader();
    header->setStyleSheet(QStringLiteral(
        "QHeaderView{background-color:#f0f0f0;}"
        "QHeaderView::section{height:32px;color:#000;border:1px solid #cbcbcb;"
        "border-left-width:0;background:transparent;}"));
    header->setSectionResizeMode(QHeaderView::Interactive);
    const int pathColumn = resultColumn(columnKeys, pathKey);
    if (pathColumn >= 0)
        header->setSectionResizeMode(pathColumn, QHeaderView::Stretch);

    const QList<QPair<QString, int>> widths = {
        {lockKey, 40}, {nameKey, 100}, {timeKey, 140}, {detailsKey, 70}, {trashKey, 90}};
    for (const auto &width : widths) {
        const int column = resultColumn(columnKeys, width.first);
        if (column >= 0)
            table->setColumnWidth(column, width.second);
    }

    table->setStyleSheet(QStringLiteral(
        "QPushButton{background-color:#16a085;border:1px solid #16a085;color:#fff;height:22px;}"
        "QPushButton:hover{background-color:#10ac84;border:1px solid #10ac84;}"
        "QPushButton:disabled{background-color:#eee;border:1px solid #ccc;color:#666;}"));
}

QString groupColour(int groupCount)
{
    static const QStringList colours = {QStringLiteral("#f90"), QStringLiteral("#6cc"),
                                        QStringLiteral("#9c0")};
    return colours.at(((groupCount % 3) + 3) % 3);
}

int addResultCells(QTableWidget *table, const QStringList &columnKeys, int row,
                   const DupEntry &entry, const QString &colour, QObject *context,
                   const LockClicked &onLock, const DetailsClicked &onDetails)
{
    // After "清空" during a search the rows still to come point past the end.
    row = qBound(0, row, table->rowCount());
    table->insertRow(row);
    table->setCurrentCell(row, 0);

    auto *lockBox = new QCheckBox;
    lockBox->setChecked(entry.isFirst);
    lockBox->setMaximumWidth(14);
    QObject::connect(lockBox, &QCheckBox::clicked, context, [lockBox, onLock] {
        if (onLock)
            onLock(lockBox);
    });
    setCell(table, row, resultColumn(columnKeys, lockKey), wrapCellWidget(lockBox, 5));

    const int pathColumn = resultColumn(columnKeys, pathKey);
    if (pathColumn >= 0)
        table->setItem(row, pathColumn, new QTableWidgetItem(entry.path));

    QLabel *nameLabel = makeCellLabel(fileNameOfPath(entry.path), 5);
    nameLabel->setAlignment(Qt::AlignCenter);
    nameLabel->setStyleSheet("background-color:" + colour + ";");
    setCell(table, row, resultColumn(columnKeys, nameKey), nameLabel);

    QLabel *timeLabel =
        makeCellLabel(epochSecsToText(QStringLiteral("yyyy-MM-dd hh:mm:ss"), entry.mtime), 5);
    timeLabel->setAlignment(Qt::AlignCenter);
    setCell(table, row, resultColumn(columnKeys, timeKey), timeLabel);

    auto *detailsButton = new QPushButton(QStringLiteral("查看"));
    detailsButton->setCursor(Qt::PointingHandCursor);
    detailsButton->setStyleSheet(
        QStringLiteral("background-color:none;border:none;color:#008000;"));
    QObject::connect(detailsButton, &QPushButton::clicked, context, [entry, onDetails] {
        if (onDetails)
            onDetails(entry);
    });
    setCell(table, row, resultColumn(columnKeys, detailsKey), wrapCellWidget(detailsButton, 5));
    return row;
}

void addTrashCell(QTableWidget *table, const QStringList &columnKeys, int row,
                  const DupEntry &entry, QObject *context, const TrashClicked &onTrash)
{
    const int trashColumn = resultColumn(columnKeys, trashKey);
    auto *trashButton = new QPushButton(QStringLiteral("移入回收站"));
    trashButton->setMinimumSize(60, 20);
    trashButton->setCursor(Qt::PointingHandCursor);
    trashButton->setEnabled(!entry.isFirst);
    // Rows inserted above move this one down, so its row is looked up per click.
    QObject::connect(trashButton, &QPushButton::clicked, context,
                     [table, trashButton, trashColumn, entry, onTrash] {
                         const int current = rowOfCellWidget(table, trashButton, trashColumn);
                         if (current >= 0 && onTrash)
                             onTrash(current, entry);
                     });
    setCell(table, row, trashColumn, wrapCellWidget(trashButton, 5));
}

int buildResultRow(QTableWidget *table, const QStringList &columnKeys, int row,
                    const DupEntry &entry, const QString &colour, QObject *context,
                    const LockClicked &onLock, const TrashClicked &onTrash,
                    const DetailsClicked &onDetails)
{
    const int built = addResultCells(table, columnKeys, row, entry, colour, context, onLock,
                                     onDetails);
    addTrashCell(table, columnKeys, built, entry, context, onTrash);
    return built;
}

int rowOfCellWidget(const QTableWidget *table, QWidget *cellDescendant, int column)
{
    if (!table || !cellDescendant || column < 0 || column >= table->columnCount())
        return -1;
    for (int row = 0; row < table->rowCount(); ++row) {
        QWidget *cell = table->cellWidget(row, column);
        if (cell && (cell == cellDescendant || cell->isAncestorOf(cellDescendant)))
            return row;
    }
    return -1;
}

QPushButton *rowTrashButton(const QTableWidget *table, int row, int trashColumn)
{
    QWidget *cell = table ? table->cellWidget(row, trashColumn) : nullptr;
    return cell ? cell->findChild<QPushButton *>() : nullptr;
}

void applyLockToRow(QTableWidget *table, const QStringList &columnKeys,
                    QAbstractButton *lockBox)
{
    const int row = rowOfCellWidget(table, lockBox, resultColumn(columnKeys, lockKey));
    if (row < 0)
        return;
    if (QPushButton *trashButton = rowTrashButton(table, row, resultColumn(columnKeys, trashKey)))
        trashButton->setDisabled(lockBox->isChecked());
}
