#ifndef FILEGROUPS_H
#define FILEGROUPS_H

#include <QtGlobal>

#include <cstddef>
#include <vector>

// Groups of collected files, by position, as every stage of a search takes
// and gives them: group g holds positions[begin(g), end(g)), ascending. The
// files of one group are alike as far as the stages so far could tell.
class FileGroups
{
public:
    qsizetype count() const { return qsizetype(ends.size()); }
    bool isEmpty() const { return ends.empty(); }
    qint32 begin(qsizetype g) const { return g == 0 ? 0 : ends[size_t(g - 1)]; }
    qint32 end(qsizetype g) const { return ends[size_t(g)]; }
    qsizetype sizeOf(qsizetype g) const { return end(g) - begin(g); }
    // The position at index i of the list of all groups' members.
    qint32 at(qint32 i) const { return positions[size_t(i)]; }
    const qint32 *first(qsizetype g) const { return positions.data() + begin(g); }
    const qint32 *last(qsizetype g) const { return positions.data() + end(g); }
    qsizetype memberCount() const { return qsizetype(positions.size()); }

    // Adds a group member by member: add each, then close.
    void add(qint32 pos) { positions.push_back(pos); }
    void close() { ends.push_back(qint32(positions.size())); }
    template <typename It>
    void addGroup(It from, It to)
    {
        positions.insert(positions.end(), from, to);
        close();
    }
    void append(const FileGroups &other)
    {
        const qint32 offset = qint32(positions.size());
        positions.insert(positions.end(), other.positions.begin(), other.positions.end());
        for (const qint32 end : other.ends)
            ends.push_back(end + offset);
    }
    // Keeps the first groupCount groups only.
    void keepFirst(qsizetype groupCount)
    {
        ends.resize(size_t(groupCount));
        positions.resize(ends.empty() ? 0 : size_t(ends.back()));
    }
    // Puts in each position the one renumber gives it, in the same order.
    template <typename Renumber>
    void renumber(Renumber newPos)
    {
        for (qint32 &pos : positions)
            pos = newPos(pos);
    }
    // Keeps the members for which keepMember(pos) holds, then of the groups
    // so left those for which keepGroup(first, last) holds, in their order.
    template <typename KeepMember, typename KeepGroup>
    void filter(KeepMember keepMember, KeepGroup keepGroup)
    {
        size_t out = 0;
        size_t groupsOut = 0;
        size_t from = 0;
        for (size_t g = 0; g < ends.size(); ++g) {
            const size_t groupBegin = out;
            for (size_t i = from; i < size_t(ends[g]); ++i) {
                if (keepMember(positions[i]))
                    positions[out++] = positions[i];
            }
            from = size_t(ends[g]);
            if (keepGroup(positions.data() + groupBegin, positions.data() + out))
                ends[groupsOut++] = qint32(out);
            else
                out = groupBegin;
        }
        positions.resize(out);
        ends.resize(groupsOut);
    }

    // Calls take(g, pos) for every member of each group g for which want(g)
    // holds, in collection order (ascending positions, all below fileCount).
    template <typename Want, typename Take>
    void forEachInCollectionOrder(qsizetype fileCount, Want want, Take take) const
    {
        std::vector<qint32> groupOf(size_t(fileCount), -1);
        for (qsizetype g = 0; g < count(); ++g) {
            if (!want(g))
                continue;
            for (qint32 i = begin(g); i < end(g); ++i)
                groupOf[size_t(positions[size_t(i)])] = qint32(g);
        }
        for (qsizetype pos = 0; pos < fileCount; ++pos) {
            if (groupOf[size_t(pos)] >= 0)
                take(groupOf[size_t(pos)], qint32(pos));
        }
    }

private:
    std::vector<qint32> positions;
    std::vector<qint32> ends; // per group: one past its last member
};

#endif
