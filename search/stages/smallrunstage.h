#ifndef SMALLRUNSTAGE_H
#define SMALLRUNSTAGE_H

#include "stage.h"

// Groups of a few files no larger than a piece are compared byte for byte,
// each file read once and no further than it is like another: for them that
// is cheaper than a digest. Each file is opened here first, as it is
// recorded in the stamps. Their groups of equal content are found; the other
// groups go on as they are.
class SmallRunStage : public Stage
{
public:
    SearchStage mark() const override { return SearchStage::Digesting; }
    FileGroups run(const StageContext &context, FileGroups groups, FileGroups *found) override;
};

#endif
