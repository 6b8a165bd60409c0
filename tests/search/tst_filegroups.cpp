/*
 * Checks FileGroups against plain nested lists. Each data row gives its groups as such lists,
 * groupsOf turns them into a FileGroups, and after the operation listOf reads the result back for
 * comparison. Reading back also checks that the accessors agree with each other, so a container
 * with wrong inner bounds fails even where one way of reading it looks right.
 */
#include "grouptables.h"

#include <QtTest>

#include <vector>

// The groups type every stage takes and gives: what its filter keeps and
// its append joins, group by group and member by member.
class TestFileGroups : public QObject
{
    Q_OBJECT

private slots:
    void filter_data();
    void filter();
    void append_data();
    void append();
};

namespace {

// Each group as its members, read through every accessor a stage uses.
Groups listOf(const FileGroups &groups)
{
    Groups listed;
    qsizetype members = 0;
    for (qsizetype g = 0; g < groups.count(); ++g) {
        QList<int> group;
        for (const qint32 *pos = groups.first(g); pos != groups.last(g); ++pos)
            group.append(*pos);
        // Access by index must give the same members as the pointers did. The negative lists
        // returned on a mismatch match no row's expectation, so the comparison fails and the
        // number shows which check it was.
        for (qint32 i = groups.begin(g); i < groups.end(g); ++i) {
            if (groups.at(i) != group[i - groups.begin(g)])
                return {{-1}};
        }
        if (groups.sizeOf(g) != group.size())
            return {{-2}};
        members += group.size();
        listed.append(group);
    }
    // Catches members that no group covers any more: if {1, 2} goes and {3, 4} stays, the count
    // must be 2, not 4.
    if (members != groups.memberCount() || groups.isEmpty() != listed.isEmpty())
        return {{-3}};
    return listed;
}

} // namespace

void TestFileGroups::filter_data()
{
    QTest::addColumn<Groups>("groups");
    QTest::addColumn<QList<int>>("dropped"); // the members filter leaves out
    QTest::addColumn<int>("minSize");        // the groups kept: as many members at least
    QTest::addColumn<Groups>("kept");

    QTest::newRow("no groups") << Groups{} << QList<int>{} << 2 << Groups{};
    QTest::newRow("nothing left out")
        << Groups{{1, 2, 3}, {4, 5}} << QList<int>{} << 2 << Groups{{1, 2, 3}, {4, 5}};
    QTest::newRow("a member from the middle")
        << Groups{{1, 2, 3}, {4, 5}} << QList<int>{2} << 2 << Groups{{1, 3}, {4, 5}};
    QTest::newRow("the first and the last member")
        << Groups{{1, 2, 3, 4}} << QList<int>{1, 4} << 2 << Groups{{2, 3}};
    QTest::newRow("a group dropped to one member goes")
        << Groups{{1, 2}, {3, 4, 5}} << QList<int>{1} << 2 << Groups{{3, 4, 5}};
    // {1, 2} is left with 2 and {3, 4} with 3, both below the minimum of two, so {5, 6} moves from
    // third place to first.
    QTest::newRow("the groups after one that goes move up")
        << Groups{{1, 2}, {3, 4}, {5, 6}, {7, 8}} << QList<int>{1, 4} << 2
        << Groups{{5, 6}, {7, 8}};
    QTest::newRow("the last group goes")
        << Groups{{1, 2}, {3, 4}, {5, 6}} << QList<int>{6} << 2 << Groups{{1, 2}, {3, 4}};
    QTest::newRow("every group goes")
        << Groups{{1, 2}, {3, 4}} << QList<int>{1, 3} << 2 << Groups{};
    // With a minimum of one, {1, 2} stays as {2}, while {3, 4} loses both members and goes.
    QTest::newRow("a group of one member kept, an emptied one not")
        << Groups{{1, 2}, {3, 4}, {5}} << QList<int>{1, 3, 4} << 1 << Groups{{2}, {5}};
    QTest::newRow("the groups' order kept, not their positions'")
        << Groups{{7, 9}, {1, 2, 3}, {4, 8}} << QList<int>{2} << 2
        << Groups{{7, 9}, {1, 3}, {4, 8}};
}

void TestFileGroups::filter()
{
    QFETCH(Groups, groups);
    QFETCH(QList<int>, dropped);
    QFETCH(int, minSize);
    QFETCH(Groups, kept);

    FileGroups filtered = groupsOf(groups);
    QList<int> seenByKeepGroup;
    // The first callback decides on single members, the second on the group that remains of them.
    filtered.filter([&](qint32 pos) { return !dropped.contains(pos); },
                    [&](const qint32 *first, const qint32 *last) {
                        // It sees a group's members as they are left.
                        for (const qint32 *pos = first; pos != last; ++pos)
                            seenByKeepGroup.append(*pos);
                        return last - first >= minSize;
                    });
    QCOMPARE(listOf(filtered), kept);

    QList<int> left;
    for (const QList<int> &group : groups) {
        for (const int pos : group) {
            if (!dropped.contains(pos))
                left.append(pos);
        }
    }
    // Members of groups that are then turned down count too: dropping 1 from {1, 2}, {3, 4, 5}
    // must show 2, 3, 4, 5, though only {3, 4, 5} is kept. A member shown twice or out of order
    // fails as well.
    QCOMPARE(seenByKeepGroup, left);

    // What is left takes further groups as a fresh one would.
    const std::vector<qint32> extra{100, 101};
    // If filter left old members or bounds behind, the new group would start in the wrong place
    // and the comparison below would fail.
    filtered.addGroup(extra.begin(), extra.end());
    kept.append(QList<int>{100, 101});
    QCOMPARE(listOf(filtered), kept);
}

void TestFileGroups::append_data()
{
    QTest::addColumn<Groups>("groups");
    QTest::addColumn<Groups>("more");

    QTest::newRow("both empty") << Groups{} << Groups{};
    QTest::newRow("to none") << Groups{} << Groups{{1, 2}, {3, 4, 5}};
    QTest::newRow("none to some") << Groups{{1, 2}} << Groups{};
    QTest::newRow("some to some") << Groups{{1, 2}, {3, 4, 5}} << Groups{{6, 7}, {8, 9}};
    // Sizes 1, 7 and 1 differ, so a joined group given a wrong start or end shows up in the
    // listing.
    QTest::newRow("groups of one and of many") << Groups{{4}} << Groups{{1, 2, 3, 5, 6, 7, 8}, {9}};
}

void TestFileGroups::append()
{
    QFETCH(Groups, groups);
    QFETCH(Groups, more);

    FileGroups joined = groupsOf(groups);
    joined.append(groupsOf(more));
    QCOMPARE(listOf(joined), groups + more);

    // Appended to, it keeps its own groups and takes the others behind them.
    FileGroups twice = joined;
    // Equal groups are neither merged nor skipped: {1, 2} appended to itself is listed as {1, 2},
    // {1, 2}.
    twice.append(joined);
    QCOMPARE(listOf(twice), groups + more + groups + more);
}

QTEST_APPLESS_MAIN(TestFileGroups)
#include "tst_filegroups.moc"
