#pragma once

#include "plan.h"

#include <cstdint>
#include <string>
#include <vector>

std::vector<std::string> profileNames();

// Builds the deterministic plan of a profile; fileCount 0 keeps the profile's
// own count. Returns false for an unknown profile.
bool buildPlan(const std::string &profile, uint64_t seed, int64_t fileCount, Plan *plan);
