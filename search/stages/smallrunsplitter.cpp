#include "smallrunsplitter.h"

#include "keyruns.h"
#include "searchcounters.h"

#include <algorithm>
#include <cstring>

SmallRunSplitter::SmallRunSplitter(const CollectedFiles &files, const std::atomic<bool> &stop,
                                   SearchCounters *counters, int descriptors)
    // The files of a run seldom share a folder: each is opened by its whole
    // path, and no descriptor is kept for a folder.
    : reader(files, stop, counters, 1)
    , stop(stop)
    , counters(counters)
    , openLimit(descriptors)
{
}

bool SmallRunSplitter::split(const Run &run, std::vector<ContentReader::Stamp> *stamps,
                             FileGroups *sets)
{
    size = run.size;
    firstFolderEnd = run.firstFolderEnd;
    members.clear();
    for (const qint32 *pos = run.begin; pos != run.end; ++pos)
        members.push_back(Member{*pos, -1});
    if (contents.size() < members.size())
        contents.resize(members.size());
    return qsizetype(members.size()) <= openLimit ? splitSideBySide(stamps, sets)
                                                  : splitInTurn(stamps, sets);
}

bool SmallRunSplitter::splitSideBySide(std::vector<ContentReader::Stamp> *stamps, FileGroups *sets)
{
    Group opened;
    for (int i = 0; i < int(members.size()); ++i) {
        Member &member = members[size_t(i)];
        member.fd = reader.open(member.pos, &(*stamps)[size_t(member.pos)]);
        if (member.fd >= 0)
            opened.push_back(i);
        else
            leave(i, 0, false);
    }
    std::vector<Group> live{opened};
    std::vector<Group> alike;
    qint64 offset = 0;
    bool stopped = false;
    // An empty file is read too, to see that it still ends at its size.
    do {
        const qint64 length = (offset == 0 ? std::min(firstBlock, size) : size) - offset;
        alike.clear();
        for (const Group &group : live) {
            if (stop.load(std::memory_order_relaxed)) {
                stopped = true;
                break;
            }
            if (!canMatch(group)) {
                for (const int index : group)
                    leave(index, offset, true);
                continue;
            }
            splitBlock(group, offset, length, &alike);
        }
        offset += length;
        live.swap(alike);
    } while (!stopped && offset < size && !live.empty());
    if (!stopped) {
        for (const Group &group : live) {
            for (const int index : group)
                leave(index, size, true);
        }
        takeSets(live, sets);
    }
    for (Member &member : members) {
        if (member.fd >= 0)
            reader.close(member.fd);
        member.fd = -1;
    }
    return !stopped && !stop.load(std::memory_order_relaxed);
}

// Reads the block at offset of every file of a group alike so far and splits
// the group by it; a file like no other is done.
void SmallRunSplitter::splitBlock(const Group &group, qint64 offset, qint64 length,
                                  std::vector<Group> *alike)
{
    const bool last = offset + length == size;
    const size_t firstNew = alike->size();
    for (const int index : group) {
        QByteArray &data = contents[size_t(index)];
        // One byte more than the last block tells a file that grew since the walk.
        const qint64 wanted = last ? length + 1 : length;
        if (data.size() < wanted)
            data.resize(wanted);
        if (reader.readFully(members[size_t(index)].fd, offset, data.data(), wanted) != length) {
            leave(index, offset, false);
            continue;
        }
        counters->add(counters->bytesDigested, length);
        size_t k = firstNew;
        while (k < alike->size()
               && std::memcmp(contents[size_t((*alike)[k].front())].constData(), data.constData(),
                              size_t(length))
                   != 0)
            ++k;
        if (k == alike->size())
            alike->emplace_back();
        (*alike)[k].push_back(index);
    }
    const qint64 readUpTo = offset + length;
    for (size_t k = firstNew; k < alike->size();) {
        if ((*alike)[k].size() >= 2) {
            ++k;
            continue;
        }
        leave((*alike)[k].front(), readUpTo, true);
        alike->erase(alike->begin() + qsizetype(k));
    }
}

bool SmallRunSplitter::splitInTurn(std::vector<ContentReader::Stamp> *stamps, FileGroups *sets)
{
    std::vector<Group> found;
    for (int i = 0; i < int(members.size()); ++i) {
        if (stop.load(std::memory_order_relaxed))
            return false;
        const qint32 pos = members[size_t(i)].pos;
        if (reader.readHead(pos, size, &content, &(*stamps)[size_t(pos)])
            == ContentReader::Outcome::Unreadable) {
            leave(i, 0, false);
            continue;
        }
        leave(i, size, true);
        size_t k = 0;
        while (k < found.size()
               && std::memcmp(contents[k].constData(), content.constData(), size_t(size)) != 0)
            ++k;
        if (k == found.size()) {
            // The content read becomes the set's; the next file is read into
            // the buffer the set had before.
            contents[k].swap(content);
            found.emplace_back();
        }
        found[k].push_back(i);
    }
    takeSets(found, sets);
    return !stop.load(std::memory_order_relaxed);
}

// A file leaves the comparison: the bytes it will not be read for are no
// longer to be read. readHead counts the bytes it reads itself.
void SmallRunSplitter::leave(int index, qint64 readUpTo, bool decided)
{
    Member &member = members[size_t(index)];
    if (member.fd >= 0) {
        reader.close(member.fd);
        member.fd = -1;
    }
    counters->add(counters->bytesToDigest, -(size - readUpTo));
    counters->add(decided ? counters->filesDigested : counters->filesUnreadable, 1);
}

void SmallRunSplitter::takeSets(const std::vector<Group> &groups, FileGroups *sets) const
{
    for (const Group &group : groups) {
        if (!canMatch(group))
            continue;
        for (const int index : group)
            sets->add(members[size_t(index)].pos);
        sets->close();
    }
}

bool SmallRunSplitter::canMatch(const Group &group) const
{
    return canHoldPair(group.size(), firstFolderEnd,
                       [&](size_t i) { return members[size_t(group[i])].pos; });
}
