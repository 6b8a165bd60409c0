#include "dirpathstable.h"

#include "cellwidget.h"
#include "dirpathskeys.h"
#include "pathelide.h"
#include "pathform.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QTextDocument>

namespace {

// Each row from row on gets in its header the count of shown rows up to it;
// the rows before it are numbered already.
void numberRowsFrom(QTableWidget *table, int row)
{
    int shown = 0;
    for (int before = row - 1; before >= 0; --before) {
        if (!table->isRowHidden(before)) {
            shown = table->model()->headerData(before, Qt::Vertical).toInt();
            break;
        }
    }
    for (; row < table->rowCount(); ++row) {
        if (!table->isRowHidden(row))
            ++shown;
        QTableWidgetItem *number = table->verticalHeaderItem(row);
        if (!number) {
            number = new QTableWidgetItem;
            table->setVerticalHeaderItem(row, number);
        }
        number->setData(Qt::DisplayRole, shown);
    }
}

} // namespace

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
    table->setItemDelegateForColumn(0, new PathItemDelegate(table));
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
    auto *pathItem = new QTableWidgetItem(shownPath(path));
    // The whole path, where the cell shows it shortened.
    pathItem->setToolTip(Qt::convertFromPlainText(shownPath(path), Qt::WhiteSpaceNoWrap));
    table->setItem(row, 0, pathItem);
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
    numberRowsFrom(table, row);
    return removeBtn;
}

void hideDirPathRow(QTableWidget *table, int row)
{
    table->setRowHidden(row, true);
    numberRowsFrom(table, row);
}
