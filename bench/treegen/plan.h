#pragma once

#include <cstdint>
#include <string>
#include <vector>

// How a file's bytes depart from its base stream: decoys share size and all
// but a few bytes with the file they imitate.
enum class Patch { None, FirstByte, LastByte, MiddleByte, Tail4K, Middle4K };

struct Recipe
{
    uint64_t stream = 0; // seed of the base byte stream
    int64_t size = 0;
    Patch patch = Patch::None;
    uint64_t patchStream = 0; // seed of the replacement bytes for Tail4K and Middle4K
};

struct FileTask
{
    std::string relPath; // relative to the tree root, "/"-separated
    Recipe recipe;
};

enum class TruthKey { Content, Name };

// A second name for a planned file (hard) or a link to a planned folder
// (symbolic); links are made after every file is written.
enum class LinkKind { Hard, Symbolic };

struct LinkTask
{
    std::string relPath; // the link, relative to the tree root
    std::string target;  // hard: a planned file relative to the root; symbolic: the link text
    LinkKind kind = LinkKind::Hard;
};

struct Plan
{
    std::string profile;
    uint64_t seed = 0;
    TruthKey key = TruthKey::Content;
    std::vector<std::string> dirs; // parents before children
    std::vector<FileTask> files;
    std::vector<LinkTask> links;
    int64_t copies = 0;
    int64_t decoys = 0;
    int64_t empties = 0;
    int64_t sameNames = 0;
};
