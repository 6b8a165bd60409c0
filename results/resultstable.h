#ifndef RESULTSTABLE_H
#define RESULTSTABLE_H

#include "dupentry.h"

#include <QString>
#include <QStringList>

#include <functional>

class QAbstractButton;
class QObject;
class QPushButton;
class QTableWidget;
class QWidget;

// The six results column keys; every results column is found by its key.
QStringList resultColumnKeys();
// Position of key in columnKeys (exact match), -1 when absent.
int resultColumn(const QStringList &columnKeys, const QString &key);

// Columns, header labels and style, row height, selection and edit modes,
// resize modes, widths and the custom context menu policy. The caller
// connects the table's signals.
void setupResultsTable(QTableWidget *table, const QStringList &columnKeys);

// The colour of a row added when groupCount group heads have been added,
// counting the row itself if it is one.
QString groupColour(int groupCount);

// What a row's widgets call when clicked. The lock box hands over itself, the
// trash button the row that holds it at the moment of the click, and the
// details and trash buttons their own copy of the row's entry.
using LockClicked = std::function<void(QAbstractButton *lockBox)>;
using TrashClicked = std::function<void(int row, const DupEntry &entry)>;
using DetailsClicked = std::function<void(const DupEntry &entry)>;

// Inserts a row at row (made the current cell) and fills every cell but the
// trash cell: lock box, path item, file name on colour, time, details button.
// A row past the end is appended; returns the row built, the one to give
// addTrashCell. Connections use context, so they end with it.
int addResultCells(QTableWidget *table, const QStringList &columnKeys, int row,
                   const DupEntry &entry, const QString &colour, QObject *context,
                   const LockClicked &onLock, const DetailsClicked &onDetails);
// The trash cell of an existing row: enabled unless the entry heads its group.
void addTrashCell(QTableWidget *table, const QStringList &columnKeys, int row,
                  const DupEntry &entry, QObject *context, const TrashClicked &onTrash);
// Both of the above; returns the row built.
int buildResultRow(QTableWidget *table, const QStringList &columnKeys, int row,
                   const DupEntry &entry, const QString &colour, QObject *context,
                   const LockClicked &onLock, const TrashClicked &onTrash,
                   const DetailsClicked &onDetails);

// The row whose cell widget in column is cellDescendant or holds it, now;
// -1 when no row does.
int rowOfCellWidget(const QTableWidget *table, QWidget *cellDescendant, int column);
// The first push button inside the cell widget of (row, trashColumn), or null.
QPushButton *rowTrashButton(const QTableWidget *table, int row, int trashColumn);
// Disables the trash button of the row now holding lockBox while the box is
// checked, enables it otherwise.
void applyLockToRow(QTableWidget *table, const QStringList &columnKeys,
                    QAbstractButton *lockBox);

#endif
