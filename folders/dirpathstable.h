#ifndef DIRPATHSTABLE_H
#define DIRPATHSTABLE_H

#include <QString>

class QPushButton;
class QTableWidget;

// Columns "路径" and "删除", header style, row height and column widths of
// the folder table; called once on the empty table.
void setupDirPathsTable(QTableWidget *table);

// Appends a row for `path` (after any hidden rows) and returns its "删除"
// button, still unconnected; the new row is table->rowCount() - 1.
QPushButton *appendDirPathRow(QTableWidget *table, const QString &path);

// Hides the row of a folder taken off the list; the rows stay, so that each
// button keeps its row. Row numbers count the rows still shown.
void hideDirPathRow(QTableWidget *table, int row);

#endif
