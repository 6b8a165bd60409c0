#ifndef BULKTRASH_H
#define BULKTRASH_H

#include "dupentry.h"

#include <QList>
#include <QString>
#include <QStringList>

class ResultsModel;

// One group's part in a move of every unlocked copy, rows in table order:
// the shown rows it sends to the bin and the shown rows it keeps.
struct BulkTrashGroup
{
    QList<int> sent;
    QList<int> kept;
};

// The groups that a move of every unlocked copy takes from: each shown row
// whose lock box is not checked is sent, except that a group whose shown
// rows are all unlocked keeps its first shown row, so no group is emptied.
// Groups that send nothing are left out.
QList<BulkTrashGroup> groupsForBulkTrash(const ResultsModel &model);
// Their sent rows, in table order.
QList<int> rowsForBulkTrash(const ResultsModel &model);

struct BulkTrashTally
{
    int moved = 0;
    qint64 movedBytes = 0;
    int leftAlone = 0; // changed or gone since the search
    int failed = 0;
    QString firstFailed;
    int notReached = 0; // after a stop
    // Left alone, and counted in leftAlone too, because no file their group
    // keeps was still as the search saw it.
    int keptChanged = 0;
    // Groups that only share a name: left where they are, because their
    // content equals no file their group keeps.
    int notSameContent = 0;
    // Why the bin did not take the first that failed, when the system said.
    QString firstFailedWhy = QString();
};

// "将 N 个未锁定的文件（共 X）移入回收站？每组至少保留一个文件。"; for groups
// that only share a name, the question says so and what is moved.
QString bulkTrashQuestion(int files, qint64 bytes, bool sameNameOnly = false);
// "正在移入回收站：k / N"
QString bulkTrashProgress(int done, int total);
// The closing notice's text, one line per figure.
QString bulkTrashSummary(const BulkTrashTally &tally);
// Why a row that a running move works on keeps its lock, and why its trash
// button does nothing until the move has ended.
QString heldRowLockText();
QString heldRowTrashText();

#endif
