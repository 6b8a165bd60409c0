#ifndef SECONDPATHSTAGE_H
#define SECONDPATHSTAGE_H

#include "stage.h"

// Hard links, links to collected files and folders reached twice give one
// physical file several paths; only the first in collection order stays.
// Such paths share their size, so only the files of a group of one size are
// told apart. The others are taken out of the collected files, which keep
// their order, and of the groups; groups left with one file go.
class SecondPathStage : public Stage
{
public:
    SearchStage mark() const override { return SearchStage::Sorting; }
    FileGroups run(const StageContext &context, FileGroups groups, FileGroups *found) override;
};

#endif
