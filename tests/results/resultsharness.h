#ifndef RESULTSHARNESS_H
#define RESULTSHARNESS_H

#include "cellcontrol.h"
#include "resultactions.h"
#include "resultrows.h"

#include <QList>
#include <QPair>
#include <QTableWidget>

enum Column { LockCol, PathCol, NameCol, TimeCol, DetailsCol, TrashCol };

inline DupEntry makeEntry(const QString &path, bool isFirst, qint64 mtime = 0)
{
    DupEntry entry;
    entry.path = path;
    entry.isFirst = isFirst;
    entry.mtime = mtime;
    return entry;
}

// The window's side, as thin as it is meant to be: counts group heads and
// wires the row's controls to the pieces under test.
struct ResultsHarness
{
    ResultsHarness()
    {
        setupResultsTable(&table, keys);
        ResultRowActions actions;
        actions.lockChanged = [this](int row) { applyLockToRow(&table, row); };
        actions.trash = [this](int clickedRow, const DupEntry &clicked) {
            trashCalls << qMakePair(clickedRow, clicked.path);
            if (trashForReal)
                trashResultRow(&table, clickedRow, clicked);
        };
        actions.details = [this](const DupEntry &clicked) { detailsCalls << clicked.path; };
        actions.open = [this](int row) { openCalls << row; };
        setResultRowActions(&table, actions);
        QObject::connect(&table, &QTableWidget::customContextMenuRequested, &table,
                         [this](const QPoint &pos) {
                             const QModelIndex at = table.indexAt(pos);
                             menuCalls << qMakePair(at.row(), at.column());
                         });
    }

    int addRow(int row, const DupEntry &entry)
    {
        if (entry.isFirst)
            ++groupCount;
        return buildResultRow(&table, keys, row, entry, groupColour(groupCount));
    }

    CellControl lockBox(int row) { return CellControl(&table, row, LockCol); }
    CellControl detailsButton(int row) { return CellControl(&table, row, DetailsCol); }
    CellControl trashButton(int row) { return CellControl(&table, row, TrashCol); }
    QString text(int row, int column) const { return resultCellText(&table, row, column); }
    QString pathAt(int row) const
    {
        const QTableWidgetItem *item = table.item(row, PathCol);
        return item ? item->text() : QString();
    }

    QTableWidget table;
    const QStringList keys = resultColumnKeys();
    int groupCount = 0;
    bool trashForReal = false;
    QList<QPair<int, QString>> trashCalls;
    QStringList detailsCalls;
    QList<int> openCalls;
    // Row and column under each menu request.
    QList<QPair<int, int>> menuCalls;
};

#endif
