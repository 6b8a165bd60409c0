#ifndef SIZESTAGE_H
#define SIZESTAGE_H

#include "searchstep.h"

// Groups the collected files by size: only files of equal size can be
// second paths of one file, or alike. Gives the groups of two or more.
class SizeStage : public SearchStep
{
public:
    const char *name() const override { return "size"; }
    SearchStage mark() const override { return SearchStage::Sorting; }
    FileGroups run(const StageContext &context, FileGroups groups, FileGroups *found) override;
};

#endif
