#include "resultstally.h"

#include "resultgroups.h"
#include "resultrows.h"

#include <QTableWidget>

namespace {

qint64 knownSize(const DupEntry &entry)
{
    return qMax<qint64>(0, entry.size);
}

} // namespace

ResultsTally tallyResultRows(const QTableWidget *table)
{
    ResultsTally tally;
    const QList<ResultGroupRows> groups = resultGroups(table);
    for (const ResultGroupRows &group : groups) {
        bool firstShown = true;
        for (int row = group.first; row <= group.last; ++row) {
            const qint64 size = knownSize(resultRowEntry(table, row));
            if (isResultRowHidden(table, row)) {
                if (resultRowInBin(table, row)) {
                    ++tally.binnedFiles;
                    tally.binnedBytes += size;
                }
                continue;
            }
            ++tally.files;
            // The first copy shown stays; the others are what can be freed.
            if (firstShown)
                ++tally.groups;
            else
                tally.duplicateBytes += size;
            firstShown = false;
        }
    }
    return tally;
}

ResultGroupShare shownShareOfGroup(const QTableWidget *table, int row)
{
    ResultGroupShare share;
    const ResultGroupRows group = resultGroupOf(table, row);
    for (int at = group.first; at >= 0 && at <= group.last; ++at) {
        if (isResultRowHidden(table, at))
            continue;
        ++share.files;
        share.bytes += knownSize(resultRowEntry(table, at));
    }
    return share;
}
