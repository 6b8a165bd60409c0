/*
 * Finds the sets of equal files by a worklist of groups that is split again and again, one piece
 * of the range at a time. split feeds each group to splitPiece, which has readPiece load the same
 * piece of every member and divides the group by what it read; canMatch drops groups that can no
 * longer give a set. A member goes out through leave, which closes its descriptor and corrects the
 * progress counters. Buffers, member table and range are fields set up afresh by split, so one
 * splitter runs one call at a time.
 */
#include "contentsplitter.h"

#include "searchcounters.h"

#include <QHashFunctions>

#include <algorithm>
#include <cstring>

namespace {

// Any fixed value would serve: these hashes are only compared with one another inside one
// splitPiece call.
constexpr size_t pieceSeed = 0x9ec35eedU;

} // namespace

// The stop flag and the counters are referred to, not copied, so both must outlive the splitter.
ContentSplitter::ContentSplitter(const CollectedFiles &files, const std::atomic<bool> &stop,
                                 SearchCounters *counters)
    : reader(files, stop, counters), stop(stop), counters(counters)
{
}

// pending holds the groups still to be split at the current offset, alike those that came through
// it, live those that start the next piece. A range of 614400 bytes is read as pieces of 262144,
// 262144 and 90112. An empty range still makes one round with length 0, so that the files are
// opened and checked.
bool ContentSplitter::split(const qint32 *begin, const qint32 *end, qint64 fileSize, qint64 from, qint64 to,
                            qsizetype sideBoundary, const std::atomic<bool> *abandon, std::vector<qint32> *sets)
{
    // Lets an abandoned call take back its own sets without touching those already in the vector.
    const size_t setsBefore = sets->size();
    size = fileSize;
    rangeEnd = to;
    countsFiles = from == 0;
    boundary = sideBoundary;
    const qsizetype count = end - begin;
    // One piece each: every file is opened once anyway.
    keepOpen = to - from > pieceSize && count <= maxOpenFiles;
    // Assigning fresh members also clears the descriptors and stamps of the previous call.
    members.assign(size_t(count), Member{});
    Group all(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i) {
        members[size_t(i)].pos = begin[i];
        all[size_t(i)] = int(i);
    }
    // One byte more than the last piece tells a file that grew since the walk.
    const size_t bufferSize = size_t(std::min(to - from, pieceSize) + 1);
    // The buffers only grow, and always together, so testing one is enough.
    if (first.size() < bufferSize) {
        first.resize(bufferSize);
        other.resize(bufferSize);
    }

    std::vector<Group> live{all};
    std::vector<Group> alike;
    std::vector<Group> pending;
    bool stopped = false;
    for (qint64 offset = from; !live.empty();) {
        const qint64 length = std::min(pieceSize, to - offset);
        alike.clear();
        pending.swap(live);
        live.clear();
        while (!pending.empty()) {
            // On a stop the groups are dropped without leave; the loop at the end closes their
            // files.
            if (stop.load(std::memory_order_relaxed)) {
                stopped = true;
                break;
            }
            if (abandon && abandon->load(std::memory_order_relaxed)) {
                // Groups of this round already in alike are not let go here. They go in the next
                // round, which finds the flag still set, or are cut from sets at the end.
                for (const Group &group : pending) {
                    for (const int index : group)
                        leave(index, offset, true);
                }
                pending.clear();
                break;
            }
            const Group group = std::move(pending.back());
            pending.pop_back();
            // Splitting can leave a group with files of one side of the boundary only, so each
            // group is tested again before more is read for it.
            if (!canMatch(group)) {
                for (const int index : group)
                    leave(index, offset, true);
                continue;
            }
            splitPiece(group, offset, length, &alike, &pending);
        }
        // splitPiece returns early on a stop and may leave alike incomplete, so the flag is read
        // again before anything is built from it.
        if (stopped || stop.load(std::memory_order_relaxed)) {
            stopped = true;
            break;
        }
        offset += length;
        if (offset < to) {
            live.swap(alike);
            continue;
        }
        // These groups are equal up to the end of the range, but the last piece may have cost them
        // one side of the boundary.
        for (const Group &group : alike) {
            if (!canMatch(group)) {
                for (const int index : group)
                    leave(index, to, true);
                continue;
            }
            const size_t setBegin = sets->size();
            for (const int index : group) {
                sets->push_back(members[size_t(index)].pos);
                leave(index, to, true);
            }
            // The end mark is added after the sort, or -1 would move to the front of its set.
            std::sort(sets->begin() + qsizetype(setBegin), sets->end());
            sets->push_back(-1);
        }
        break;
    }
    // The flag may have been set during the last piece, after the sets were written.
    if (abandon && abandon->load(std::memory_order_relaxed))
        sets->resize(setsBefore);
    // Members that went through leave have -1 here; the rest still hold files after a stop.
    for (Member &member : members) {
        if (member.fd >= 0) {
            reader.close(member.fd);
            member.fd = -1;
        }
    }
    return !stopped;
}

// Reads the piece at offset of every file of a group alike so far. Those equal
// to the first readable one stay together in alike; the others are told
// apart by a hash of their piece, and those that share one go back to pending
// to be split on the same piece (so a hash is never trusted alone).
void ContentSplitter::splitPiece(const Group &group, qint64 offset, qint64 length, std::vector<Group> *alike,
                                 std::vector<Group> *pending)
{
    Group same;
    deviants.clear();
    for (const int index : group) {
        if (stop.load(std::memory_order_relaxed))
            return;
        Member &member = members[size_t(index)];
        // While no file has been read, each one goes into first. An unreadable one leaves same
        // empty, so the next file becomes the model.
        const bool isFirst = same.empty();
        if (!readPiece(member, offset, length, isFirst ? first.data() : other.data())) {
            leave(index, offset, false);
            continue;
        }
        if (isFirst || std::memcmp(first.data(), other.data(), size_t(length)) == 0)
            same.push_back(index);
        else
            deviants.emplace_back(quint64(qHashBits(other.data(), size_t(length), pieceSeed)), index);
    }
    const qint64 readUpTo = offset + length;
    if (same.size() >= 2)
        alike->push_back(std::move(same));
    else if (same.size() == 1)
        leave(same.front(), readUpTo, true);
    // Sorting brings equal hashes together. For pieces A A B C B, files 0 and 1 go to alike, file
    // 3 leaves alone, and 2 and 4 return to pending, where 2 is the new model. This ends because
    // the model itself does not come back, so each new group is smaller.
    std::sort(deviants.begin(), deviants.end());
    for (size_t i = 0; i < deviants.size();) {
        size_t j = i + 1;
        while (j < deviants.size() && deviants[j].first == deviants[i].first)
            ++j;
        if (j - i == 1) {
            leave(deviants[i].second, readUpTo, true);
        } else {
            Group again;
            for (size_t k = i; k < j; ++k)
                again.push_back(deviants[k].second);
            pending->push_back(std::move(again));
        }
        i = j;
    }
}

// Fails when the file cannot be opened, is no longer the same one, or does not give exactly the
// bytes expected.
bool ContentSplitter::readPiece(Member &member, qint64 offset, qint64 length, char *data)
{
    if (member.fd < 0) {
        ContentReader::Stamp stamp;
        const int fd = reader.open(member.pos, &stamp, keepOpen);
        if (fd < 0)
            return false;
        // Opened again for a later piece: it must still be the same file.
        if (member.opened && !(stamp == member.stamp)) {
            reader.close(fd);
            return false;
        }
        member.opened = true;
        member.stamp = stamp;
        member.fd = fd;
    }
    // Only the piece that ends the file asks for one byte more: at 90112 bytes it asks for 90113,
    // and getting them all means the file has grown.
    const bool last = offset + length == size;
    const qint64 got = reader.readFully(member.fd, offset, data, length + (last ? 1 : 0));
    // With too many files to hold open, or a single piece, each is closed at once and opened again
    // if needed.
    if (!keepOpen) {
        reader.close(member.fd);
        member.fd = -1;
    }
    // Covers a read error (-1), a file that became shorter and one that became longer.
    if (got != length)
        return false;
    counters->add(counters->bytesDigested, length);
    return true;
}

// With a boundary of 10, positions 3 and 7 cannot form a set, while 3 and 12 can. A negative
// boundary asks only for two files.
bool ContentSplitter::canMatch(const Group &group) const
{
    if (group.size() < 2)
        return false;
    if (boundary < 0)
        return true;
    bool inFirst = false;
    bool inOthers = false;
    for (const int index : group) {
        if (members[size_t(index)].pos < boundary)
            inFirst = true;
        else
            inOthers = true;
    }
    return inFirst && inOthers;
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
    // To be done once for each member, or the bytes are taken off twice. A file dropped after
    // 262144 of 614400 bytes takes off 352256.
    counters->add(counters->bytesToDigest, -(rangeEnd - readUpTo));
    if (decided && countsFiles)
        counters->add(counters->filesDigested, 1);
}
