#ifndef SEARCHSTAGE_H
#define SEARCHSTAGE_H

#include <cstring>

// The stages of one search, in the order they run: what the engine reports
// and the window's texts name. Plain C++, so the engine can use it without
// standing on the window's parts.
enum class SearchStage : int {
    NotStarted,
    Walking,   // listing folders and collecting files
    Sorting,   // dropping second paths of one file, grouping by size
    Sampling,  // cheap digests of the start and end of equal-sized files
    Digesting, // whole-content comparison of the files that can still match
    Grouping,  // storing the groups in collection order
    Finished,
};

constexpr int searchStageCount = int(SearchStage::Finished) + 1;

// The stage's key in the tools' output and on their command lines.
constexpr const char *searchStageKey(SearchStage stage)
{
    switch (stage) {
    case SearchStage::NotStarted:
        return "start";
    case SearchStage::Walking:
        return "walk";
    case SearchStage::Sorting:
        return "sort";
    case SearchStage::Sampling:
        return "sample";
    case SearchStage::Digesting:
        return "digest";
    case SearchStage::Grouping:
        return "group";
    case SearchStage::Finished:
        return "end";
    }
    return "?";
}

// The stage whose key is key; false when none is.
inline bool searchStageFromKey(const char *key, SearchStage *stage)
{
    for (int s = 0; s < searchStageCount; ++s) {
        if (std::strcmp(key, searchStageKey(SearchStage(s))) == 0) {
            *stage = SearchStage(s);
            return true;
        }
    }
    return false;
}

#endif
