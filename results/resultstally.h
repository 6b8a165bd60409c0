#ifndef RESULTSTALLY_H
#define RESULTSTALLY_H

#include <QtGlobal>

class QTableWidget;

// What the results table holds now, counted again from its rows after
// every change: moves to the bin, undo and bulk moves all hide or show rows.
struct ResultsTally
{
    qint64 groups = 0;         // groups with a row still shown
    qint64 files = 0;          // rows shown
    qint64 duplicateBytes = 0; // shown rows past the first shown one of their group
    qint64 binnedFiles = 0;    // hidden rows whose files went to the bin
    qint64 binnedBytes = 0;
};

ResultsTally tallyResultRows(const QTableWidget *table);

// The shown rows of row's group and their bytes, for the file name cell.
struct ResultGroupShare
{
    int files = 0;
    qint64 bytes = 0;
};
ResultGroupShare shownShareOfGroup(const QTableWidget *table, int row);

#endif
