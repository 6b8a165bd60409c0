#ifndef HEADSTAGE_H
#define HEADSTAGE_H

#include "stage.h"

// Digests the first piece of every file (all of a file no larger than one
// piece), in collection order on all threads, and splits the groups by it.
// Each file is opened here first, as it is recorded in the stamps, but for a
// small file digested whole where it was opened after the walk, whose digest
// and stamp are taken as they are. Files no
// larger than a piece are done: their groups are found. Files that cannot be
// read leave their group.
class HeadStage : public Stage
{
public:
    SearchStage mark() const override { return SearchStage::Digesting; }
    FileGroups run(const StageContext &context, FileGroups groups, FileGroups *found) override;
};

#endif
