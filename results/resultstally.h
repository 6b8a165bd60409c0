#ifndef RESULTSTALLY_H
#define RESULTSTALLY_H

#include <QtGlobal>

class ResultsModel;

// What the results table holds now, counted again from its rows after
// every change: moves to the bin, undo and bulk moves all hide or show rows.
struct ResultsTally
{
    qint64 groups = 0;         // groups with two rows or more still shown
    qint64 files = 0;          // rows shown in those groups
    qint64 duplicateBytes = 0; // what moving all shown copies but one per group frees
    qint64 groupsGone = 0;     // groups that show one row or none
    qint64 binnedFiles = 0;    // hidden rows whose files went to the bin
    qint64 binnedBytes = 0;
};

ResultsTally tallyResultRows(const ResultsModel &model);

#endif
