#ifndef BULKTRASHPLAN_H
#define BULKTRASHPLAN_H

#include "bulktrash.h"

#include <QList>
#include <QPersistentModelIndex>
#include <QStringList>

#include <memory>

class ContentMatch;
class ResultsModel;

// What a move of every unlocked copy works through, one sent row at a time,
// and what becomes of each. Before each row of a group goes, the rows the
// group keeps are looked at: when none is still the file the search
// compared, the row stays, or the group's last copies could all end in the
// bin. Where the groups only share a name, a row goes only while its
// content equals, byte for byte, that of a kept file that is.
class BulkTrashPlan
{
public:
    enum class Verdict {
        Send,           // to the bin, if it is still the file the search compared
        KeptChanged,    // its group keeps no file as the search saw it
        NotSameContent, // it only shares a name with what its group keeps
        NotYet,         // its content is still being compared: ask again
    };

    BulkTrashPlan();
    BulkTrashPlan(const ResultsModel *model, const QList<BulkTrashGroup> &groups,
                  bool sameNameOnly);
    ~BulkTrashPlan();
    BulkTrashPlan(BulkTrashPlan &&other) noexcept;
    BulkTrashPlan &operator=(BulkTrashPlan &&other) noexcept;

    int count() const { return int(sent.size()); }
    // A handle that follows the row when rows are inserted or trashed above.
    QPersistentModelIndex row(int index) const { return sent.at(index).row; }
    // Asked for each index in order; a comparison of contents goes on for
    // about msecs at each call.
    Verdict verdict(int index, int msecs);

private:
    struct SentRow
    {
        QPersistentModelIndex row;
        int group = 0;
    };
    struct Group
    {
        QList<QPersistentModelIndex> kept;
        QStringList keptAsSearched; // paths, as last looked at
    };

    void lookAtKept(Group &group) const;

    const ResultsModel *model = nullptr;
    QList<SentRow> sent;
    QList<Group> groups;
    bool sameNameOnly = false;
    std::unique_ptr<ContentMatch> match;
    int matchIndex = -1;
};

#endif
