#include "collectedfiles.h"
#include "groupingstage.h"
#include "grouptables.h"
#include "searchcounters.h"

#include <QtTest>

#include <atomic>
#include <vector>

// The pairing of the grouping stage over groups found: which heads it takes
// and with which members, in what order, in both comparisons and at every
// place of the first folder's end; and the notices between.
class TestGroupingStage : public QObject
{
    Q_OBJECT

private slots:
    void pairing_data();
    void pairing();
    void notices_data();
    void notices();
    void stop();
};

namespace {

// What one grouping stage stored and said.
struct Grouped
{
    Groups stored;
    QStringList faults;
    int notices = 0;
    qint64 filesUnreadable = 0;
};

// The file at pos has pos + 10 names, so that each member's links can be
// told from another's.
qint32 linksOf(int pos)
{
    return qint32(pos + 10);
}

Grouped runGrouping(int fileCount, const Groups &found, int firstFolderEnd, bool depthAll,
                    const QList<int> &changed, const std::atomic<bool> &stop)
{
    Grouped grouped;
    CollectedFiles files;
    files.files.resize(size_t(fileCount));
    SearchCounters counters;
    const StageContext context{&files, 2, firstFolderEnd, &stop, &counters, nullptr};
    GroupingStage stage(
        depthAll,
        [&changed](qint32 pos, qint32 *links) {
            *links = linksOf(pos);
            return !changed.contains(pos);
        },
        [&grouped] { ++grouped.notices; },
        [&grouped](const std::vector<qint32> &group, const std::vector<qint32> &links) {
            QList<int> stored;
            for (size_t i = 0; i < group.size(); ++i) {
                stored.append(group[i]);
                if (links.size() != group.size() || links[i] != linksOf(group[i]))
                    grouped.faults << QString("links of %1").arg(group[i]);
            }
            grouped.stored.append(stored);
        });
    FileGroups foundGroups = groupsOf(found);
    const FileGroups open = groupsOf({{0, 1}});
    const FileGroups given = stage.run(context, open, &foundGroups);
    if (given.count() != 1 || given.sizeOf(0) != 2)
        grouped.faults << "the open groups were not given back";
    grouped.filesUnreadable = counters.filesUnreadable.load();
    return grouped;
}

} // namespace

void TestGroupingStage::pairing_data()
{
    QTest::addColumn<int>("fileCount");
    QTest::addColumn<Groups>("found");
    QTest::addColumn<int>("firstFolderEnd"); // -1: all folders together
    QTest::addColumn<bool>("depthAll");
    QTest::addColumn<QList<int>>("changed"); // files changed since their comparison
    QTest::addColumn<Groups>("stored");      // in the order stored, head first

    // All folders together: each file pairs with the later files of its
    // group; with every copy the members follow the head latest first.
    QTest::newRow("all, every copy") << 6 << Groups{{0, 3, 5}, {1, 2}} << -1 << true << QList<int>{}
                                     << Groups{{0, 5, 3}, {1, 2}};
    QTest::newRow("all, first copy")
        << 6 << Groups{{0, 3, 5}, {1, 2}} << -1 << false << QList<int>{} << Groups{{0, 3}, {1, 2}};
    QTest::newRow("all, first copy: the next pair begins past a stored file")
        << 4 << Groups{{0, 1, 2, 3}} << -1 << false << QList<int>{} << Groups{{0, 1}, {2, 3}};
    QTest::newRow("all, heads in collection order, not the groups' order")
        << 5 << Groups{{2, 4}, {0, 3}, {1}} << -1 << true << QList<int>{} << Groups{{0, 3}, {2, 4}};
    QTest::newRow("all, the last file heads nothing")
        << 2 << Groups{{0, 1}} << -1 << true << QList<int>{} << Groups{{0, 1}};
    QTest::newRow("all, no groups") << 3 << Groups{} << -1 << true << QList<int>{} << Groups{};
    QTest::newRow("all, a changed member is left out")
        << 3 << Groups{{0, 1, 2}} << -1 << true << QList<int>{1} << Groups{{0, 2}};
    QTest::newRow("all, a changed head: the next file heads")
        << 3 << Groups{{0, 1, 2}} << -1 << true << QList<int>{0} << Groups{{1, 2}};
    QTest::newRow("all, first copy past a changed one")
        << 3 << Groups{{0, 1, 2}} << -1 << false << QList<int>{1} << Groups{{0, 2}};
    QTest::newRow("all, a pair with a changed file is none")
        << 2 << Groups{{0, 1}} << -1 << true << QList<int>{1} << Groups{};

    // The first folder against the others: only its files head, and only
    // files past its end join them.
    QTest::newRow("first, its end in the middle, every copy")
        << 6 << Groups{{0, 1, 3}, {2, 5}} << 3 << true << QList<int>{} << Groups{{0, 3}, {2, 5}};
    QTest::newRow("first, a head takes the files of all other folders")
        << 6 << Groups{{0, 3, 4, 5}} << 1 << true << QList<int>{} << Groups{{0, 5, 4, 3}};
    QTest::newRow("first, first copy")
        << 6 << Groups{{0, 3, 4, 5}} << 1 << false << QList<int>{} << Groups{{0, 3}};
    QTest::newRow("first, the file at its end pairs")
        << 4 << Groups{{1, 2}} << 2 << true << QList<int>{} << Groups{{1, 2}};
    QTest::newRow("first, the file just before its end is no partner")
        << 4 << Groups{{0, 1}, {2, 3}} << 2 << true << QList<int>{} << Groups{};
    QTest::newRow("first, the last file alone on the other side")
        << 3 << Groups{{0, 1, 2}} << 2 << true << QList<int>{} << Groups{{0, 2}};
    QTest::newRow("first, a changed partner: the next one")
        << 5 << Groups{{0, 2, 3}} << 1 << false << QList<int>{2} << Groups{{0, 3}};
    QTest::newRow("first, every file in the first folder")
        << 3 << Groups{{0, 1, 2}} << 3 << true << QList<int>{} << Groups{};
    QTest::newRow("first, none in the first folder")
        << 3 << Groups{{0, 1, 2}} << 0 << true << QList<int>{} << Groups{};
}

void TestGroupingStage::pairing()
{
    QFETCH(int, fileCount);
    QFETCH(Groups, found);
    QFETCH(int, firstFolderEnd);
    QFETCH(bool, depthAll);
    QFETCH(QList<int>, changed);
    QFETCH(Groups, stored);

    const std::atomic<bool> stop{false};
    const Grouped grouped = runGrouping(fileCount, found, firstFolderEnd, depthAll, changed, stop);
    QCOMPARE(grouped.stored, stored);
    QVERIFY2(grouped.faults.isEmpty(), qPrintable(grouped.faults.join(", ")));
    // A changed file that was asked about counts once as left out.
    QVERIFY(grouped.filesUnreadable <= changed.size());
    if (!changed.isEmpty() && !stored.isEmpty())
        QCOMPARE(grouped.filesUnreadable, qint64(changed.size()));
}

void TestGroupingStage::notices_data()
{
    QTest::addColumn<int>("fileCount");
    QTest::addColumn<int>("firstFolderEnd");
    QTest::addColumn<int>("notices");

    // Over the files of all folders, or of the first one: at most seven in
    // all, evenly spaced; one a file where there are fewer than eight.
    QTest::newRow("all, few files") << 5 << -1 << 5;
    QTest::newRow("all, one file") << 1 << -1 << 1;
    QTest::newRow("all, no file") << 0 << -1 << 0;
    QTest::newRow("all, many files") << 80 << -1 << 7;
    QTest::newRow("all, a few past a multiple of eight") << 83 << -1 << 7;
    QTest::newRow("first, over its files only") << 80 << 16 << 5;
    QTest::newRow("first, few files of its own") << 80 << 3 << 3;
    QTest::newRow("first, all files its own") << 4 << 4 << 4;
    QTest::newRow("first, none its own") << 80 << 0 << 0;
}

void TestGroupingStage::notices()
{
    QFETCH(int, fileCount);
    QFETCH(int, firstFolderEnd);
    QFETCH(int, notices);

    const std::atomic<bool> stop{false};
    const Grouped grouped = runGrouping(fileCount, {}, firstFolderEnd, true, {}, stop);
    QCOMPARE(grouped.notices, notices);
}

void TestGroupingStage::stop()
{
    // Set before the stage runs, it stores nothing and says nothing.
    const std::atomic<bool> stop{true};
    const Grouped grouped = runGrouping(4, {{0, 1}, {2, 3}}, -1, true, {}, stop);
    QCOMPARE(grouped.stored, Groups{});
    QCOMPARE(grouped.notices, 0);
}

QTEST_APPLESS_MAIN(TestGroupingStage)
#include "tst_groupingstage.moc"
