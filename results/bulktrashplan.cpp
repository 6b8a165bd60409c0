/*
 * Gives a verdict on each row of a planned move just before that row would go. Rows are kept as
 * persistent handles, grouped with the rows their group keeps. A verdict looks at the kept files
 * first and, for groups that only share a name, then compares contents in time slices. A
 * comparison under way lives in match and matchIndex between calls, so the caller must repeat the
 * same index until the answer is no longer NotYet.
 */
#include "bulktrashplan.h"

#include "contentmatch.h"
#include "resultsmodel.h"
#include "searchedfile.h"

// These are defined here, where ContentMatch is a complete type: the header only declares it, and
// destroying the unique_ptr needs its full definition.
BulkTrashPlan::BulkTrashPlan() = default;
BulkTrashPlan::~BulkTrashPlan() = default;
BulkTrashPlan::BulkTrashPlan(BulkTrashPlan &&other) noexcept = default;
BulkTrashPlan &BulkTrashPlan::operator=(BulkTrashPlan &&other) noexcept = default;

namespace {

int rowOf(const QPersistentModelIndex &handle)
{
    return handle.isValid() ? handle.row() : -1;
}

} // namespace

BulkTrashPlan::BulkTrashPlan(const ResultsModel *model, const QList<BulkTrashGroup> &groups,
                             bool sameNameOnly)
    : model(model)
    , sameNameOnly(sameNameOnly)
{
    for (const BulkTrashGroup &group : groups) {
        Group planned;
        for (const int row : group.kept)
            planned.kept << QPersistentModelIndex(model->index(row, 0));
        // The group is appended only after its rows, so the present size is its index: 0 for the
        // first group.
        for (const int row : group.sent)
            sent << SentRow{QPersistentModelIndex(model->index(row, 0)), int(this->groups.size())};
        this->groups << planned;
    }
}

void BulkTrashPlan::lookAtKept(Group &group) const
{
    group.keptAsSearched.clear();
    for (const QPersistentModelIndex &handle : std::as_const(group.kept)) {
        const int row = rowOf(handle);
        // A kept row that has left the table or is hidden by now no longer vouches for its group.
        if (row < 0 || model->isHidden(row))
            continue;
        const DupEntry entry = model->entry(row);
        if (isStillAsSearched(entry))
            group.keptAsSearched << entry.path;
    }
}

BulkTrashPlan::Verdict BulkTrashPlan::verdict(int index, int msecs)
{
    Group &group = groups[sent.at(index).group];
    // Right before each of the group's files would go, not once for all: a
    // kept file may go or change while the move runs.
    if (matchIndex != index)
        lookAtKept(group);
    if (group.keptAsSearched.isEmpty())
        return Verdict::KeptChanged;
    if (!sameNameOnly)
        return Verdict::Send;
    const DupEntry entry = model->entry(rowOf(sent.at(index).row));
    // A file changed since the search stays whatever it now holds; the
    // move's own check says so without reading it.
    if (!isStillAsSearched(entry))
        return Verdict::Send;
    // While index 3 answers NotYet, matchIndex stays 3, and later calls resume this comparison
    // against the same kept paths instead of starting over.
    if (matchIndex != index) {
        match = std::make_unique<ContentMatch>(entry.path, group.keptAsSearched);
        matchIndex = index;
    }
    const ContentMatch::Answer answer = match->compare(msecs);
    if (answer == ContentMatch::Answer::NotYet)
        return Verdict::NotYet;
    match.reset();
    // Back to no index, so that the next verdict looks at the kept files afresh.
    matchIndex = -1;
    return answer == ContentMatch::Answer::Same ? Verdict::Send : Verdict::NotSameContent;
}
