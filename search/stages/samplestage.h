#ifndef SAMPLESTAGE_H
#define SAMPLESTAGE_H

#include "stage.h"

// Splits each group of files larger than the floor by a sample of their
// edges, read on all threads in collection order; smaller files would cost
// about as much to sample as to read whole. A file already sampled where it
// was opened after the walk is split by that sample, not read again. Files
// that cannot be read leave their group; groups that can no longer hold a
// pair go.
class SampleStage : public Stage
{
public:
    SearchStage mark() const override { return SearchStage::Sampling; }
    FileGroups run(const StageContext &context, FileGroups groups, FileGroups *found) override;

    static constexpr qint64 sampleFloor = 32 * 1024;
};

#endif
