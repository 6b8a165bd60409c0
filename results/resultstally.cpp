#include "resultstally.h"

#include "resultsmodel.h"

namespace {

qint64 knownSize(const DupEntry &entry)
{
    return qMax<qint64>(0, entry.size);
}

} // namespace

ResultsTally tallyResultRows(const ResultsModel &model)
{
    ResultsTally tally;
    const QList<ResultGroupRows> groups = model.groups();
    for (const ResultGroupRows &group : groups) {
        // A file shown alone has no copy left beside it: no group to count.
        int shown = 0;
        for (int row = group.first; row <= group.last && shown < 2; ++row)
            shown += model.isHidden(row) ? 0 : 1;
        if (shown < 2)
            ++tally.groupsGone;
        bool firstShown = true;
        for (int row = group.first; row <= group.last; ++row) {
            const qint64 size = knownSize(model.entry(row));
            if (model.isHidden(row) || shown < 2) {
                if (model.isHidden(row) && model.isInBin(row)) {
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
