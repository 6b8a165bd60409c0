#ifndef SEARCHSTAGE_H
#define SEARCHSTAGE_H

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

#endif
