#include "bulktrashplan.h"

#include "contentmatch.h"
#include "resultrows.h"
#include "searchedfile.h"

BulkTrashPlan::BulkTrashPlan() = default;
BulkTrashPlan::~BulkTrashPlan() = default;
BulkTrashPlan::BulkTrashPlan(BulkTrashPlan &&other) noexcept = default;
BulkTrashPlan &BulkTrashPlan::operator=(BulkTrashPlan &&other) noexcept = default;

BulkTrashPlan::BulkTrashPlan(const QTableWidget *table, const QList<BulkTrashGroup> &groups,
                             bool sameNameOnly)
    : table(table)
    , sameNameOnly(sameNameOnly)
{
    for (const BulkTrashGroup &group : groups) {
        Group planned;
        for (const int row : group.kept)
            planned.kept << resultRowHandle(table, row);
        for (const int row : group.sent)
            sent << SentRow{resultRowHandle(table, row), int(this->groups.size())};
        this->groups << planned;
    }
}

void BulkTrashPlan::lookAtKept(Group &group) const
{
    group.keptAsSearched.clear();
    for (const QPersistentModelIndex &handle : std::as_const(group.kept)) {
        const int row = resultRowOf(handle);
        if (row < 0 || isResultRowHidden(table, row))
            continue;
        const DupEntry entry = resultRowEntry(table, row);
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
    const DupEntry entry = resultRowEntry(table, resultRowOf(sent.at(index).row));
    // A file changed since the search stays whatever it now holds; the
    // move's own check says so without reading it.
    if (!isStillAsSearched(entry))
        return Verdict::Send;
    if (matchIndex != index) {
        match = std::make_unique<ContentMatch>(entry.path, group.keptAsSearched);
        matchIndex = index;
    }
    const ContentMatch::Answer answer = match->compare(msecs);
    if (answer == ContentMatch::Answer::NotYet)
        return Verdict::NotYet;
    match.reset();
    matchIndex = -1;
    return answer == ContentMatch::Answer::Same ? Verdict::Send : Verdict::NotSameContent;
}
