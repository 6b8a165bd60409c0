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
// as another one that is kept instead; returns whether it marked any. Of the
// names of one file the one kept is the first that is no symbolic link
// (isLink(i)), or the first of all when every one is: a link to a collected
// file never stands in for the file's own path, whatever the listing order.
// A file whose identity could not be read is the same as no other, so it is
// never marked and never makes another one marked.
template <typename IdentityAt, typename IsLink, typename Mark>
bool markSecondPaths(size_t count, IdentityAt identityAt, IsLink isLink, Mark mark,
                     SecondPathScratch *scratch)
{
    bool any = false;
    // j goes before i among the names of one file.
    const auto before = [&](size_t j, size_t i) {
        const bool jLink = isLink(j);
        const bool iLink = isLink(i);
        return jLink != iLink ? iLink : j < i;
    };
    // A few files are compared with each other; more are sorted by identity.
    if (count <= 16) {
        // Names of one file are rare: look for any first, at the cost the
        // search paid before links were told apart.
        bool shared = false;
        for (size_t i = 1; i < count && !shared; ++i) {
            const FileIdentity id = identityAt(i);
            for (size_t j = 0; j < i && !shared; ++j)
                shared = id == identityAt(j);
        }
        if (!shared)
            return false;
        for (size_t i = 0; i < count; ++i) {
            const FileIdentity id = identityAt(i);
            if (!id.valid)
                continue;
            for (size_t j = 0; j < count; ++j) {
                if (j != i && before(j, i) && id == identityAt(j)) {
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
    std::sort(entries.begin(), entries.end(),
              [](const SecondPathScratch::Entry &a, const SecondPathScratch::Entry &b) {
                  if (a.device != b.device)
                      return a.device < b.device;
                  return a.index != b.index ? a.index < b.index : a.at < b.at;
              });
    // Each run of one identity, in collection order, keeps its first name
    // that is no link; only such runs are asked about links.
    for (size_t first = 0; first < entries.size();) {
        size_t end = first + 1;
        while (end < entries.size() && entries[end].device == entries[first].device
               && entries[end].index == entries[first].index)
            ++end;
        if (end - first > 1) {
            size_t kept = first;
            while (kept < end && isLink(entries[kept].at))
                ++kept;
            if (kept == end)
                kept = first;
            for (size_t i = first; i < end; ++i) {
                if (i != kept)
                    mark(entries[i].at);
            }
            any = true;
        }
        first = end;
    }
    return any;
}

// The same where no name is told for a link: the first name is kept.
template <typename IdentityAt, typename Mark>
bool markSecondPaths(size_t count, IdentityAt identityAt, Mark mark, SecondPathScratch *scratch)
{
    return markSecondPaths(
        count, identityAt, [](size_t) { return false; }, mark, scratch);
}

#endif
