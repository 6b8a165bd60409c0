#ifndef WALKSTAGE_H
#define WALKSTAGE_H

#include "stage.h"
#include "walkfilter.h"

#include <QStringList>

// Walks the folders and collects their files in collection order; gives no
// groups yet.
class WalkStage : public Stage
{
public:
    WalkStage(const QStringList &folders, const WalkFilter &filter)
        : folders(folders)
        , filter(filter)
    {
    }

    SearchStage mark() const override { return SearchStage::Walking; }
    FileGroups run(const StageContext &context, FileGroups groups, FileGroups *found) override;

private:
    const QStringList &folders;
    const WalkFilter &filter;
};

#endif
