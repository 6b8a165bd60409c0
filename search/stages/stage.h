#ifndef SEARCHSTEP_H
#define SEARCHSTEP_H

#include "contentreader.h"
#include "filegroups.h"
#include "searchcounters.h"

#include <QtGlobal>

#include <atomic>
#include <vector>

struct CollectedFiles;

// What the stages of one search work on and report to.
struct StageContext
{
    CollectedFiles *files = nullptr;
    int threads = 1;
    // In a first-folder comparison the number of files of the first folder
    // (only groups with files on both sides can hold a pair), else -1.
    qsizetype firstFolderEnd = -1;
    const std::atomic<bool> *stop = nullptr;
    SearchCounters *counters = nullptr;
    // Per position, each file as it was first opened for the comparison.
    std::vector<ContentReader::Stamp> *stamps = nullptr;

    bool stopped() const { return stop->load(std::memory_order_relaxed); }
};

// One stage of a search. It takes the groups of files still alike, splits
// them as far as it can tell files apart, and gives the groups still to
// tell apart further; groups it settles for good go to found. The engine's
// driver runs the stages in order, checks the stop flag between them, and
// marks and times each; a stage checks the flag only inside long loops.
class Stage
{
public:
    virtual ~Stage() = default;

    virtual SearchStage mark() const = 0;
    virtual FileGroups run(const StageContext &context, FileGroups groups, FileGroups *found) = 0;
};

#endif
