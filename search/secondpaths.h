#ifndef SECONDPATHS_H
#define SECONDPATHS_H

#include "fileidentity.h"

#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <vector>

// Room for markSecondPaths to reuse from one run to the next.
struct SecondPathScratch
{
    struct Entry
    {
        quint64 device;
        quint64 index;
        size_t at;
    };
    std::vector<Entry> entries;
};

// Of count files of one size in collection order, whose identities
// identityAt(i) gives, calls mark(i) for each that is the same physical file
// as one before it; returns whether it marked any. A file whose identity
// could not be read is the same as no other, so it is never marked and
// never makes another one marked.
template <typename IdentityAt, typename Mark>
bool markSecondPaths(size_t count, IdentityAt identityAt, Mark mark, SecondPathScratch *scratch)
{
    bool any = false;
    // A few files are compared with each other; more are sorted by identity.
    if (count <= 16) {
        for (size_t i = 1; i < count; ++i) {
            const FileIdentity id = identityAt(i);
            for (size_t j = 0; j < i; ++j) {
                if (id == identityAt(j)) {
                    mark(i);
                    any = true;
                    break;
                }
            }
        }
        return any;
    }
    std::vector<SecondPathScratch::Entry> &entries = scratch->entries;
    entries.clear();
    for (size_t i = 0; i < count; ++i) {
        const FileIdentity id = identityAt(i);
        if (id.valid)
            entries.push_back(SecondPathScratch::Entry{id.device, id.index, i});
    }
    std::sort(entries.begin(), entries.end(), [](const SecondPathScratch::Entry &a, const SecondPathScratch::Entry &b) {
        if (a.device != b.device)
            return a.device < b.device;
        return a.index != b.index ? a.index < b.index : a.at < b.at;
    });
    for (size_t i = 1; i < entries.size(); ++i) {
        if (entries[i].device == entries[i - 1].device && entries[i].index == entries[i - 1].index) {
            mark(entries[i].at);
            any = true;
        }
    }
    return any;
}

#endif
