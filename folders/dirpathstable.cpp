#include "dirpathstable.h"

#include "cellwidget.h"
#include "dirpathskeys.h"
#include "pathform.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTableWidgetItem>

void setupDirPathsTable(QTableWidget *table)
{
    table->setColumnCount(2);
    table->setHorizontalHeaderLabels({QStringLiteral("路径"), QStringLiteral("删除")});
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->setDefaultSectionSize(30);
    table->setAlternatingRowColors(true);
    QHeaderView *header = table->horizontalHeader();
    header->setStyleSheet(QStringLiteral(
        "QHeaderView{background-color:#f0f0f0;}"
        "QHeaderView::section{height:26px;color:#000;border:1px solid #cbcbcb;"
        "border-left-width:0;background:transparent;}"));
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    table->setColumnWidth(1, 80);
    // Tab moves on to the next widget; the arrow keys move between cells.
    table->setTabKeyNavigation(false);
    table->setAccessibleName(QStringLiteral("查找文件夹"));
    new DirPathsKeys(table);
}

QPushButton *appendDirPathRow(QTableWidget *table, const QString &path)
{
    const int row = table->rowCount();
    table->insertRow(row);
    table->setCurrentCell(row, 0);
    table->setItem(row, 0, new QTableWidgetItem(shownPath(path)));
    // The button's name for a screen reader, which sees cells, not the
    // widgets in them; nothing is drawn from it.
    auto *removeItem = new QTableWidgetItem;
    removeItem->setData(Qt::AccessibleTextRole, QStringLiteral("删除"));
    table->setItem(row, 1, removeItem);

    auto *removeBtn = new QPushButton(QStringLiteral("删除"));
    removeBtn->setMinimumSize(60, 20);
    removeBtn->setCursor(Qt::PointingHandCursor);
    // Delete on the row presses it; the focus stays in the table.
    removeBtn->setFocusPolicy(Qt::NoFocus);
    table->setCellWidget(row, 1, wrapCellWidget(removeBtn, 5));
    return removeBtn;
}
