#ifndef STRIPESTAGE_H
#define STRIPESTAGE_H

#include "stage.h"

// Compares the rest of each group's files, after the first piece, piece by
// piece, side by side: in one stripe, or in several when its files are
// large, so that several threads share it. Files alike in every stripe of
// their group are alike: their groups are found, and none goes on.
class StripeStage : public Stage
{
public:
    SearchStage mark() const override { return SearchStage::Digesting; }
    FileGroups run(const StageContext &context, FileGroups groups, FileGroups *found) override;

    // Files this large are compared in stripes of at least this length, on
    // several threads at once.
    static constexpr qint64 stripeMinLength = qint64(64) << 20;
};

#endif
