#pragma once

#include "plan.h"

#include <cstdint>
#include <string>
#include <vector>

// Trees of one shape each, as real disks have them: N files of one size,
// N empty files, one deep chain of folders, N folders of one file, N links.
std::vector<std::string> shapeNames();

// fileCount 0 keeps the shape's own count; deep has one size only. Returns
// false for an unknown shape.
bool buildShapePlan(const std::string &shape, uint64_t seed, int64_t fileCount, Plan *plan);
