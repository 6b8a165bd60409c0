#include "contentsplitter.h"

#include "keyruns.h"
#include "searchcounters.h"

#include <algorithm>
#include <cstring>

ContentSplitter::ContentSplitter(const CollectedFiles &files, const std::atomic<bool> &stop,
                                 SearchCounters *counters, int descriptors)
    : reader(files, stop, counters, descriptors)
    , stop(stop)
    , counters(counters)
    , openLimit(std::min<qsizetype>(maxOpenFiles, descriptors - 1))
{
}

bool ContentSplitter::split(const Task &task, FileGroups *sets)
{
    const qint64 from = task.from;
    const qint64 to = task.to;
    const std::atomic<bool> *abandon = task.abandon;
    const qsizetype setsBefore = sets->count();
    std::vector<Group> live{takeTask(task)};
    std::vector<Group> alike;
    bool stopped = false;
    for (qint64 offset = from; !live.empty();) {
        const qint64 length = std::min(pieceSize, to - offset);
        alike.clear();
        for (const Group &group : live) {
            if (stop.load(std::memory_order_relaxed)) {
                stopped = true;
                break;
            }
            if ((abandon && abandon->load(std::memory_order_relaxed)) || !canMatch(group)) {
                for (const int index : group)
                    leave(index, offset, true);
                continue;
            }
            splitPiece(group, offset, length, &alike);
        }
        if (stopped || stop.load(std::memory_order_relaxed)) {
            stopped = true;
            break;
        }
        offset += length;
        if (offset < to) {
            live.swap(alike);
            continue;
        }
        takeSets(alike, sets);
        break;
    }
    if (abandon && abandon->load(std::memory_order_relaxed))
        sets->keepFirst(setsBefore);
    for (Member &member : members) {
        if (member.fd >= 0) {
            reader.close(member.fd);
            member.fd = -1;
        }
    }
    return !stopped;
}

// The groups still alike at the end of the range are sets where they can
// match; every file of them is done.
void ContentSplitter::takeSets(const std::vector<Group> &alike, FileGroups *sets)
{
    for (const Group &group : alike) {
        if (!canMatch(group)) {
            for (const int index : group)
                leave(index, rangeEnd, true);
            continue;
        }
        setMembers.clear();
        for (const int index : group) {
            setMembers.push_back(members[size_t(index)].pos);
            leave(index, rangeEnd, true);
        }
        std::sort(setMembers.begin(), setMembers.end());
        sets->addGroup(setMembers.begin(), setMembers.end());
    }
}

// Makes the task's files the members, and returns all of them as one group.
ContentSplitter::Group ContentSplitter::takeTask(const Task &task)
{
    size = task.size;
    rangeEnd = task.to;
    countsFiles = task.countsFiles;
    firstFolderEnd = task.firstFolderEnd;
    const qsizetype count = task.end - task.begin;
    // One piece each: every file is opened once anyway.
    keepOpen = task.to - task.from > pieceSize && count <= openLimit;
    members.assign(size_t(count), Member{});
    Group all(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i) {
        members[size_t(i)].pos = task.begin[i];
        all[size_t(i)] = int(i);
    }
    // One byte more than the last piece tells a file that grew since the walk.
    const size_t bufferSize = size_t(std::min(task.to - task.from, pieceSize) + 1);
    if (first.size() < bufferSize) {
        first.resize(bufferSize);
        other.resize(bufferSize);
    }
    return all;
}

// Reads the piece at offset of every file of a group alike so far, each
// once. Those equal to the first readable one stay together in alike; the
// others are told apart by the MD5 digest of their piece, and those that
// share one are alike too.
void ContentSplitter::splitPiece(const Group &group, qint64 offset, qint64 length,
                                 std::vector<Group> *alike)
{
    Group same;
    deviants.clear();
    for (const int index : group) {
        if (stop.load(std::memory_order_relaxed))
            return;
        Member &member = members[size_t(index)];
        const bool isFirst = same.empty();
        if (!readPiece(member, offset, length, isFirst ? first.data() : other.data())) {
            leave(index, offset, false);
            continue;
        }
        if (isFirst || std::memcmp(first.data(), other.data(), size_t(length)) == 0)
            same.push_back(index);
        else
            deviants.emplace_back(ContentReader::md5Of(other.data(), length), index);
    }
    const qint64 readUpTo = offset + length;
    if (same.size() >= 2)
        alike->push_back(std::move(same));
    else if (same.size() == 1)
        leave(same.front(), readUpTo, true);
    std::sort(deviants.begin(), deviants.end());
    auto sameDigest = [](const Deviant &a, const Deviant &b) { return a.first == b.first; };
    forEachEqualRun(deviants, sameDigest, [&](size_t begin, size_t end) {
        if (end - begin == 1) {
            leave(deviants[begin].second, readUpTo, true);
            return;
        }
        Group together;
        for (size_t k = begin; k < end; ++k)
            together.push_back(deviants[k].second);
        // Kept in position order, as the first file of a group is its lowest.
        std::sort(together.begin(), together.end());
        alike->push_back(std::move(together));
    });
}

bool ContentSplitter::readPiece(Member &member, qint64 offset, qint64 length, char *data)
{
    if (member.fd < 0) {
        ContentReader::Stamp stamp;
        const int fd = reader.open(member.pos, &stamp, keepOpen);
        if (fd < 0)
            return false;
        // Opened again: it must still be the same file, unchanged.
        const ContentReader::Stamp *before = member.opened  ? &member.stamp
            : stamps && (*stamps)[size_t(member.pos)].valid ? &(*stamps)[size_t(member.pos)]
                                                            : nullptr;
        if (before && !(stamp == *before)) {
            reader.close(fd);
            return false;
        }
        member.opened = true;
        member.stamp = stamp;
        member.fd = fd;
    }
    const bool last = offset + length == size;
    const qint64 got = reader.readFully(member.fd, offset, data, length + (last ? 1 : 0));
    if (!keepOpen) {
        reader.close(member.fd);
        member.fd = -1;
    }
    if (got != length)
        return false;
    counters->add(counters->bytesDigested, length);
    return true;
}

bool ContentSplitter::canMatch(const Group &group) const
{
    return canHoldPair(group.size(), firstFolderEnd,
                       [&](size_t i) { return members[size_t(group[i])].pos; });
}

// A file leaves the comparison: the bytes it will not be read for are no
// longer to be read.
void ContentSplitter::leave(int index, qint64 readUpTo, bool decided)
{
    Member &member = members[size_t(index)];
    if (member.fd >= 0) {
        reader.close(member.fd);
        member.fd = -1;
    }
    counters->add(counters->bytesToDigest, -(rangeEnd - readUpTo));
    if (countsFiles)
        counters->add(decided ? counters->filesDigested : counters->filesUnreadable, 1);
}
