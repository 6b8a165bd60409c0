#ifndef GROUPINGSTAGE_H
#define GROUPINGSTAGE_H

#include "memberlooks.h"
#include "stage.h"

#include <QtGlobal>

#include <functional>
#include <vector>

// The last stage of a search: walks the positions in collection order, as a
// comparison of every file with every one beyond it would, and stores each
// head with the files it pairs with. The notices, the stop tests and the
// moment each group is stored come where they would come there.
//
// One pairing rule serves both comparisons: a file pairs with the files of
// its group that lie beyond it, later in collection order and, in a
// first-folder comparison, in the other folders; only the first folder's
// files are heads there. A head is handled when it is not yet stored itself
// and the first file it pairs with is not either. A file changed since its
// comparison counts as no member of its group. After each notice, the files
// the pass will ask about until the next one are looked at on all threads
// at once.
class GroupingStage : public Stage
{
public:
    using Notice = std::function<void()>;
    // The head, then its members, in the order to store, and the names
    // each file has (its hard links), in the same order.
    using Store =
        std::function<void(const std::vector<qint32> &group, const std::vector<qint32> &links)>;

    // depthAll: a head takes every file it pairs with, else only the first.
    // check: whether a file is still the one compared. notice is called
    // where the notices of the pass come, store with each group found.
    GroupingStage(bool depthAll, MemberLooks::Check check, Notice notice, Store store);

    SearchStage mark() const override { return SearchStage::Grouping; }
    // Stores the pairs and groups of found (the groups told alike for good),
    // pairing them as the context's first folder's end says; gives groups
    // back as they came.
    FileGroups run(const StageContext &context, FileGroups groups, FileGroups *found) override;

private:
    const bool depthAll;
    const MemberLooks::Check check;
    const Notice notice;
    const Store store;
};

#endif
