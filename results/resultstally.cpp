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
            ++tally.files;
            shown << model.entry(row);
        }
        if (!shown.isEmpty())
            ++tally.groups;
        // One copy stays; a link or a second name of a file frees nothing.
        tally.duplicateBytes += groupFreeableBytes(shown);
    }
    return tally;
}
