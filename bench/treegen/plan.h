#pragma once

#include <cstdint>
#include <string>
#include <vector>

// How a file's bytes depart from its base stream: decoys share size and all
// but a few bytes with the file they imitate.
enum class Patch { None, FirstByte, LastByte, MiddleByte, Tail4K };

struct Recipe
{
    uint64_t stream = 0; // seed of the base byte stream
    int64_t size = 0;
    Patch patch = Patch::None;
    uint64_t patchStream = 0; // seed of the replacement tail for Tail4K
};

struct FileTask
{
    std::string relPath; // relative to the tree root, "/"-separated
    Recipe recipe;
};

enum class TruthKey { Content, Name };

struct Plan
{
    std::string profile;
    uint64_t seed = 0;
    TruthKey key = TruthKey::Content;
    std::vector<std::string> dirs; // parents before children
    std::vector<FileTask> files;
    int64_t copies = 0;
    int64_t decoys = 0;
    int64_t empties = 0;
    int64_t sameNames = 0;
};
