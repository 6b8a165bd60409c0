/*
 * Gives tests a results table whose signals are already connected to lists, so that a test can
 * work a row's controls and read back what was requested. A trash request is logged and, when
 * trashForReal is set, also carried out on the model. Rows meant to count as groups go in through
 * addRow, as the model alone does not update groupCount.
 */
#ifndef RESULTSHARNESS_H
#define RESULTSHARNESS_H

#include "cellcontrol.h"
#include "resultactions.h"
#include "resultsmodel.h"
#include "resultsview.h"
#include "trashnotices.h"

#include <QList>
#include <QPair>

enum Column {
    LockCol = ResultsModel::LockColumn,
    PathCol = ResultsModel::PathColumn,
    NameCol = ResultsModel::NameColumn,
    TimeCol = ResultsModel::TimeColumn,
    DetailsCol = ResultsModel::DetailsColumn,
    TrashCol = ResultsModel::TrashColumn,
};

// Fields not named here keep DupEntry's defaults; no file is created for the path.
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
        QObject::connect(&table, &ResultsView::trashRequested, &table, [this](int clickedRow) {
            // Logged before the move, while the row still holds the clicked entry.
            trashCalls << qMakePair(clickedRow, model().entry(clickedRow).path);
            if (trashForReal)
                trashResultRow(model(), clickedRow);
        });
        QObject::connect(&table, &ResultsView::detailsRequested, &table,
                         [this](int row) { detailsCalls << model().entry(row).path; });
        QObject::connect(&table, &ResultsView::openRequested, &table,
                         [this](int row) { openCalls << row; });
        QObject::connect(&table, &ResultsView::customContextMenuRequested, &table,
                         [this](const QPoint &pos) {
                             // Off any row the index is invalid and the pair is (-1, -1).
                             const QModelIndex at = table.indexAt(pos);
                             menuCalls << qMakePair(at.row(), at.column());
                         });
    }

    ResultsModel &model() const { return *table.resultsModel(); }

    // Puts the row in as the window does; returns the row it went in at.
    int addRow(int row, const DupEntry &entry)
    {
        if (entry.isFirst)
            ++groupCount;
        // Worked out before the insertion raises the count: with 3 entries, row 9 gives 3 and row
        // -1 gives 0.
        const int at = qBound(0, row, model().entryCount());
        model().addEntry(row, entry);
        return at;
    }

    CellControl lockBox(int row) { return CellControl(&table, row, LockCol); }
    CellControl detailsButton(int row) { return CellControl(&table, row, DetailsCol); }
    CellControl trashButton(int row) { return CellControl(&table, row, TrashCol); }
    QString text(int row, int column) const { return resultCellText(&table, row, column); }
    QString pathAt(int row) const { return model().entry(row).path; }

    ResultsView table;
    int groupCount = 0;
    // While false, a trash request is only logged and no file moves.
    bool trashForReal = false;
    QList<QPair<int, QString>> trashCalls;
    QStringList detailsCalls;
    QList<int> openCalls;
    // Row and column under each menu request.
    QList<QPair<int, int>> menuCalls;
};

#endif
