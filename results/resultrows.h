#ifndef RESULTROWS_H
#define RESULTROWS_H

#include "dupentry.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

class QPersistentModelIndex;
class QTableWidget;

// The six results column keys; every results column is found by its key.
QStringList resultColumnKeys();
// Position of key in columnKeys (exact match), -1 when absent.
int resultColumn(const QStringList &columnKeys, const QString &key);

// Columns, header labels and style, row height, selection and edit modes,
// resize modes, widths, the custom context menu policy, and the drawing and
// the mouse and keyboard handling of the row controls. The caller connects
// the table's signals and gives it its actions.
void setupResultsTable(QTableWidget *table, const QStringList &columnKeys);

// What the controls of a row do, for the row that holds them at the moment
// they are used: by a click on the lock box, the details or the trash
// button, or by a key on the current row (Space the lock box, Delete the
// trash button, Return the file or, on the details cell, the details).
struct ResultRowActions
{
    // After the lock box of row changed.
    std::function<void(int row)> lockChanged;
    std::function<void(int row, const DupEntry &entry)> trash;
    std::function<void(const DupEntry &entry)> details;
    // Opens the file of row, as a double click on its path does.
    std::function<void(int row)> open;
};
void setResultRowActions(QTableWidget *table, const ResultRowActions &actions);

// The colour of a row added when groupCount group heads have been added,
// counting the row itself if it is one.
QString groupColour(int groupCount);

// Inserts a row at row and fills its cells: lock box, path, file name on
// colour, time, details and trash buttons. A row past the end is appended;
// returns the row built. The new row becomes the current cell unless the
// user has been at work in the table since it was last emptied, or it has
// the keyboard focus and a current cell: the current cell is where their
// keys act.
int buildResultRow(QTableWidget *table, const QStringList &columnKeys, int row,
                   const DupEntry &entry, const QString &colour);

// Row accessors; rows inserted above move a row down, so a row number is
// good until the next insert.
// The entry the row was built from; an empty entry for a row that is not there.
DupEntry resultRowEntry(const QTableWidget *table, int row);
bool resultRowLocked(const QTableWidget *table, int row);
// Checks or unchecks the lock box of row, as a click does, without running
// the lockChanged action; the trash button follows through applyLockToRow.
void setResultRowLocked(QTableWidget *table, int row, bool locked);
bool resultRowTrashEnabled(const QTableWidget *table, int row);
// The group colour of the row's file name, as "#rgb".
QString resultRowColour(const QTableWidget *table, int row);
// The text of a cell as the table shows it: path, file name, time, "查看",
// "移入回收站"; empty for the lock box.
QString resultCellText(const QTableWidget *table, int row, int column);
// Where the lock box, details or trash button of (row, column) is drawn, in
// viewport coordinates; empty for the other cells and for rows out of range.
QRect resultControlRect(const QTableWidget *table, int row, int column);

// Disables the trash button of row while its lock box is checked, enables it
// otherwise.
void applyLockToRow(QTableWidget *table, int row);

// What acts on rows reads and changes them only through these, whatever the
// cells are made of.
bool isResultRowHidden(const QTableWidget *table, int row);
void setResultRowHidden(QTableWidget *table, int row, bool hidden);
// Whether a move hid the row because its file went to the bin, rather than
// because it was gone: what the summary counts as moved.
bool resultRowInBin(const QTableWidget *table, int row);
void setResultRowInBin(QTableWidget *table, int row, bool inBin);
// A handle that follows its row when rows are inserted above it, and turns
// invalid when the table is cleared; resultRowOf gives its row now, or -1.
QPersistentModelIndex resultRowHandle(const QTableWidget *table, int row);
int resultRowOf(const QPersistentModelIndex &handle);

#endif
