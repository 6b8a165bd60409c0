#ifndef NAMESTAGE_H
#define NAMESTAGE_H

#include "stage.h"

// In a search by name: groups all collected files by their names, whatever
// their sizes, and finds the groups that can hold a pair.
class NameStage : public Stage
{
public:
    SearchStage mark() const override { return SearchStage::Sorting; }
    FileGroups run(const StageContext &context, FileGroups groups, FileGroups *found) override;
};

#endif
