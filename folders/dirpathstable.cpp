#include "dirpathstable.h"

#include "cellwidget.h"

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
}

QPushButton *appendDirPathRow(QTableWidget *table, const QString &path)
{
    const int row = table->rowCount();
    table->insertRow(row);
    table->setCurrentCell(row, 0);
    table->setItem(row, 0, new QTableWidgetItem(path));

    auto *removeBtn = new QPushButton(QStringLiteral("删除"));
    removeBtn->setMinimumSize(60, 20);
    removeBtn->setCursor(Qt::PointingHandCursor);
    table->setCellWidget(row, 1, wrapCellWidget(removeBtn, 5));
    return removeBtn;
}
