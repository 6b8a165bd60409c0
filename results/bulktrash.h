#ifndef BULKTRASH_H
#define BULKTRASH_H

#include "dupentry.h"

#include <QList>
#include <QString>
#include <QStringList>

class QTableWidget;

// The rows that a move of every unlocked copy takes, in table order: each
// shown row whose lock box is not checked, except that a group whose shown
// rows are all unlocked keeps its first shown row, so no group is emptied. A
// group runs from a row that heads it to the row before the next head.
QList<int> rowsForBulkTrash(const QTableWidget *table);

struct BulkTrashTally
{
    int moved = 0;
    qint64 movedBytes = 0;
    int leftAlone = 0; // changed or gone since the search
    int failed = 0;
    QString firstFailed;
    int notReached = 0; // after a stop
};

// "将 N 个未锁定的文件（共 X）移入回收站？每组至少保留一个文件。"
QString bulkTrashQuestion(int files, qint64 bytes);
// "正在移入回收站：k / N"
QString bulkTrashProgress(int done, int total);
// The closing notice's text, one line per figure.
QString bulkTrashSummary(const BulkTrashTally &tally);

#endif
