#include "resultstally.h"

#include "freedspace.h"
#include "resultsmodel.h"

ResultsTally tallyResultRows(const ResultsModel &model)
{
    ResultsTally tally;
    const QList<ResultGroupRows> groups = model.groups();
    QList<DupEntry> shown;
    for (const ResultGroupRows &group : groups) {
        shown.clear();
        for (int row = group.first; row <= group.last; ++row) {
            if (model.isHidden(row)) {
                if (model.isInBin(row)) {
                    ++tally.binnedFiles;
                    tally.binnedBytes += model.freedBytes(row);
                }
                continue;
            }
            shown << model.entry(row);
        }
        // A file shown alone has no copy left beside it: no group to count.
        if (shown.size() < 2) {
            ++tally.groupsGone;
            continue;
        }
        ++tally.groups;
        tally.files += shown.size();
        // One copy stays; a link or a second name of a file frees nothing.
        tally.duplicateBytes += groupFreeableBytes(shown);
    }
    return tally;
}
