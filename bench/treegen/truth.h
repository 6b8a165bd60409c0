#pragma once

#include "plan.h"

#include <QByteArray>

#include <string>
#include <vector>

struct TruthSummary
{
    int64_t files = 0;
    int64_t bytes = 0;
    int64_t groups = 0;
    int64_t groupedFiles = 0;
    int64_t emptyInGroups = 0;
    int64_t sameSizeBytes = 0; // bytes of files that share their size with another
};

// The duplicate sets a search must report: files of equal content (size and
// SHA-1), or of equal name for a by-name profile; only sets of two or more.
std::vector<std::vector<size_t>> truthGroups(const Plan &plan,
                                             const std::vector<QByteArray> &digests);

TruthSummary summarise(const Plan &plan, const std::vector<std::vector<size_t>> &groups);

// Paths within a group and groups among themselves are sorted, so equal
// trees give byte-identical truth files.
bool writeTruth(const std::string &file, const Plan &plan,
                const std::vector<std::vector<size_t>> &groups, const TruthSummary &summary,
                std::string *error);
