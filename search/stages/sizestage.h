#ifndef SIZESTAGE_H
#define SIZESTAGE_H

#include "stage.h"

// Groups the collected files by size: only files of equal size can be
// second paths of one file, or alike. Gives the groups of two or more.
class SizeStage : public Stage
{
public:
    SearchStage mark() const override { return SearchStage::Sorting; }
    FileGroups run(const StageContext &context, FileGroups groups, FileGroups *found) override;
};

#endif
