// The progress bar's texts: counts, sizes, the stage lines of a running
// search and the one-line outcome after it.
#include "progresstext.h"

#include <QtTest>

namespace {

// Each unit is 1024 of the one before, though the texts say KB, MB and GB. The constants are
// qint64 so that products such as 4 * GiB in the rows below are worked out in 64 bits.
const qint64 KiB = 1024;
const qint64 MiB = 1024 * KiB;
const qint64 GiB = 1024 * MiB;

// Takes the counters by position, bytes done before bytes in all, so swapped arguments still
// compile. sameNameOnly is not set here; a row that needs it sets it on the returned value.
SearchProgress progressAt(SearchStage stage, qint64 files, qint64 digested, qint64 toDigest,
                          qint64 groups, qint64 stored)
{
    SearchProgress progress;
    progress.stage = stage;
    progress.filesCollected = files;
    progress.bytesDigested = digested;
    progress.bytesToDigest = toDigest;
    progress.groupsStored = groups;
    progress.filesStored = stored;
    return progress;
}

// Fills only the outcome and the three totals. Rows about files left out, moved to the bin or
// matched by name set those fields afterwards, and assigning a fresh summaryOf() clears what an
// earlier row had set.
SearchSummary summaryOf(SearchOutcome outcome, qint64 groups, qint64 files, qint64 bytes)
{
    SearchSummary summary;
    summary.outcome = outcome;
    summary.groups = groups;
    summary.files = files;
    summary.duplicateBytes = bytes;
    return summary;
}

} // namespace

// QTest::addColumn and QFETCH carry values through Qt's metatype system, so both structs have to
// be declared to it. The macro specialises a Qt template and must stand outside the unnamed
// namespace above.
Q_DECLARE_METATYPE(SearchProgress)
Q_DECLARE_METATYPE(SearchSummary)

class TestProgressText : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs each slot with the one of the same name ending in _data: that one runs first
    // and fills the table, then the test slot runs once per row. Renaming one without the other
    // breaks the pair.
    void counts_data();
    void counts();
    void byteSizes_data();
    void byteSizes();
    void stages_data();
    void stages();
    void summaries_data();
    void summaries();
};

void TestProgressText::counts_data()
{
    // A value streamed into a row must have exactly the column's type, hence the qint64(...)
    // around plain numbers; a bare 0 would be an int and stop the test. String literals are stored
    // as QString.
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0";
    QTest::newRow("three digits") << qint64(999) << "999";
    QTest::newRow("first separator") << qint64(1000) << "1,000";
    QTest::newRow("example") << qint64(12345) << "12,345";
    QTest::newRow("millions") << qint64(1234567) << "1,234,567";
    // 5,000,000,000 is above 2^32 = 4,294,967,296; cut to 32 bits it would read 705,032,704.
    QTest::newRow("past 32 bits") << qint64(5000000000) << "5,000,000,000";
}

void TestProgressText::counts()
{
    QFETCH(qint64, count);
    QFETCH(QString, text);
    QCOMPARE(countText(count), text);
}

void TestProgressText::byteSizes_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing") << qint64(0) << "0 B";
    QTest::newRow("one byte") << qint64(1) << "1 B";
    QTest::newRow("four bytes") << qint64(4) << "4 B";
    QTest::newRow("quarter KB") << qint64(256) << "256 B";
    // Below 1 KB the number is whole, with no decimal and no thousands separator: 1023 stays "1023
    // B", while 1024 becomes "1.0 KB".
    QTest::newRow("1023 B") << qint64(1023) << "1023 B";
    QTest::newRow("1 KB") << KiB << "1.0 KB";
    QTest::newRow("1.5 KB") << qint64(1536) << "1.5 KB";
    // The switch between tenths lies at 1.55 * 1024 = 1587.2 bytes, so 1587 still gives 1.5 and
    // 1588 gives 1.6.
    QTest::newRow("below the next tenth") << qint64(1587) << "1.5 KB";
    QTest::newRow("at the next tenth") << qint64(1588) << "1.6 KB";
    // 1280 / 1024 is exactly 1.25, a tie. Rounding half to even would give 1.2, so this row pins
    // the tie going up.
    QTest::newRow("1.25 KB, half rounds up") << qint64(1280) << "1.3 KB";
    // The unit is chosen by the rounded value, not the raw one. 1023.95 * 1024 = 1048524.8, so
    // 1048524 is the last size shown in KB; one byte more would round to "1024.0 KB" and has to
    // move on to "1.0 MB".
    QTest::newRow("largest 1023.9 KB") << qint64(1048524) << "1023.9 KB";
    QTest::newRow("rounds to 1024 KB: MB") << qint64(1048525) << "1.0 MB";
    QTest::newRow("1 MB less one byte") << MiB - 1 << "1.0 MB";
    QTest::newRow("1 MB") << MiB << "1.0 MB";
    QTest::newRow("1 MB and one byte") << MiB + 1 << "1.0 MB";
    QTest::newRow("3.2 MB") << qint64(3.2 * MiB) << "3.2 MB";
    // The same edge one unit up: 1023.95 * 1024 * 1024 = 1073689395.2, so this size stays in MB
    // and the next byte turns to GB.
    QTest::newRow("largest 1023.9 MB") << qint64(1073689395) << "1023.9 MB";
    QTest::newRow("rounds to 1024 MB: GB") << qint64(1073689396) << "1.0 GB";
    QTest::newRow("1 GB less one byte") << GiB - 1 << "1.0 GB";
    QTest::newRow("1 GB") << GiB << "1.0 GB";
    QTest::newRow("1 GB and one byte") << GiB + 1 << "1.0 GB";
    // In 32 bits the 4 GB would drop out and leave 512.0 MB.
    QTest::newRow("past 4 GB, no 32-bit wrap") << 4 * GiB + 512 * MiB << "4.5 GB";
    QTest::newRow("10.5 GB") << qint64(10.5 * GiB) << "10.5 GB";
    // GB is the last unit, so its number may pass 1024; unlike countText(), it gets no thousands
    // separator.
    QTest::newRow("no unit past GB") << 3072 * GiB << "3072.0 GB";
    QTest::newRow("negative reads as nothing") << qint64(-5) << "0 B";
}

void TestProgressText::byteSizes()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(byteSizeText(bytes), text);
}

void TestProgressText::stages_data()
{
    QTest::addColumn<SearchProgress>("progress");
    QTest::addColumn<QString>("text");
    QTest::newRow("not started") << progressAt(SearchStage::NotStarted, 0, 0, 0, 0, 0)
                                 << "正在准备查找…";
    QTest::newRow("walking") << progressAt(SearchStage::Walking, 12345, 0, 0, 0, 0)
                             << "正在收集文件：已收集 12,345 个文件";
    QTest::newRow("sorting") << progressAt(SearchStage::Sorting, 1234567, 0, 0, 0, 0)
                             << "正在整理文件：共 1,234,567 个文件";
    QTest::newRow("sampling") << progressAt(SearchStage::Sampling, 10, 512 * KiB, 2 * MiB, 0, 0)
                              << "正在初步比对：已比对 512.0 KB / 2.0 MB";
    // The cast cuts the fraction of a byte off 3.2 * GiB, far too little to change the tenth
    // shown.
    QTest::newRow("digesting") << progressAt(SearchStage::Digesting, 10, qint64(3.2 * GiB),
                                             qint64(10.5 * GiB), 0, 0)
                               << "正在比对内容：已比对 3.2 GB / 10.5 GB";
    QTest::newRow("digesting, nothing to read")
        << progressAt(SearchStage::Digesting, 10, 0, 0, 0, 0) << "正在比对内容：已比对 0 B / 0 B";
    // A file that grew since the walk is read a byte past its size.
    QTest::newRow("digesting, read past the total")
        << progressAt(SearchStage::Digesting, 10, 5 * MiB + 1, 5 * MiB, 0, 0)
        << "正在比对内容：已比对 5.0 MB / 5.0 MB";
    QTest::newRow("grouping") << progressAt(SearchStage::Grouping, 10, 0, 0, 3, 7)
                              << "正在整理结果：已找到 3 组共 7 个重复文件";
    QTest::newRow("finished") << progressAt(SearchStage::Finished, 10, 0, 0, 1200, 3456)
                              << "即将完成：已找到 1,200 组共 3,456 个重复文件";
    // Each << stores a copy in the table, so byName can be changed and used again for the next row
    // without touching this one. With sameNameOnly set, the text says 同名 (same name) instead of 重复
    // (duplicate).
    SearchProgress byName = progressAt(SearchStage::Grouping, 10, 0, 0, 3, 7);
    byName.sameNameOnly = true;
    QTest::newRow("grouping by name") << byName << "正在整理结果：已找到 3 组共 7 个同名文件";
    byName.stage = SearchStage::Finished;
    QTest::newRow("finished by name") << byName << "即将完成：已找到 3 组共 7 个同名文件";
}

void TestProgressText::stages()
{
    QFETCH(SearchProgress, progress);
    QFETCH(QString, text);
    QCOMPARE(progressText(progress), text);
    // The bar reads %p, %v and %m in its format as placeholders.
    QVERIFY(!progressText(progress).contains(QLatin1Char('%')));
}

void TestProgressText::summaries_data()
{
    QTest::addColumn<SearchSummary>("summary");
    QTest::addColumn<QString>("text");
    QTest::newRow("completed") << summaryOf(SearchOutcome::Completed, 3, 7, qint64(1.2 * MiB))
                               << "查找完成：已找到 3 组共 7 个重复文件，可释放 1.2 MB";
    QTest::newRow("completed, large")
        << summaryOf(SearchOutcome::Completed, 12345, 30000, 6 * GiB)
        << "查找完成：已找到 12,345 组共 30,000 个重复文件，可释放 6.0 GB";
    QTest::newRow("completed, copies empty") << summaryOf(SearchOutcome::Completed, 1, 2, 0)
                                             << "查找完成：已找到 1 组共 2 个重复文件，可释放 0 B";
    QTest::newRow("completed, copies of 4 bytes")
        << summaryOf(SearchOutcome::Completed, 1, 2, 4)
        << "查找完成：已找到 1 组共 2 个重复文件，可释放 4 B";
    QTest::newRow("nothing found")
        << summaryOf(SearchOutcome::Completed, 0, 0, 0) << "查找完成：未找到重复文件";
    QTest::newRow("stopped") << summaryOf(SearchOutcome::Stopped, 2, 5, 2048)
                             << "查找已终止：已找到 2 组共 5 个重复文件，可释放 2.0 KB";
    // With no groups, a search cut short says 尚未找到 (not found yet), while a completed one says 未找到
    // (not found).
    QTest::newRow("stopped before any group")
        << summaryOf(SearchOutcome::Stopped, 0, 0, 0) << "查找已终止：尚未找到重复文件";
    // The 1000 in 1000 行 is the row cap that summaries() passes in and has no separator; the file
    // count of the same value goes out as 1,000. 500 * 10 = 5000 bytes, or 4.88 KB, shows as 4.9
    // KB.
    QTest::newRow("row cap")
        << summaryOf(SearchOutcome::RowCapReached, 500, 1000, 500 * 10)
        << "已达 1000 行上限，查找已停止：已找到 500 组共 1,000 个重复文件，可释放 4.9 KB";
    QTest::newRow("1 KB of copies") << summaryOf(SearchOutcome::Completed, 1, 2, 1024)
                                    << "查找完成：已找到 1 组共 2 个重复文件，可释放 1.0 KB";
    SearchSummary leftOut = summaryOf(SearchOutcome::Completed, 3, 7, qint64(1.2 * MiB));
    leftOut.unreadable = 1234;
    QTest::newRow("files left out")
        << leftOut
        << "查找完成：已找到 3 组共 7 个重复文件，可释放 1.2 MB，1,234 个文件无法读取，未参与比较";
    leftOut = summaryOf(SearchOutcome::Stopped, 0, 0, 0);
    leftOut.unreadable = 1;
    QTest::newRow("files left out, nothing found")
        << leftOut << "查找已终止：尚未找到重复文件，1 个文件无法读取，未参与比较";
    // Groups that still count keep the 已找到 wording even at one file each with nothing left to
    // free; the bin clause comes last, with its own count and size.
    SearchSummary binned = summaryOf(SearchOutcome::Completed, 427, 427, 0);
    binned.binnedFiles = 573;
    binned.binnedBytes = qint64(37.1 * MiB);
    QTest::newRow("files moved to the bin") << binned
                                            << "查找完成：已找到 427 组共 427 个重复文件，可释放 0 "
                                               "B，已移入回收站 573 个文件（37.1 MB）";
    binned = summaryOf(SearchOutcome::Completed, 0, 0, 0);
    binned.binnedFiles = 2;
    binned.binnedBytes = 20;
    // Once no group shows two files, none is left to speak of.
    QTest::newRow("every row moved to the bin")
        << binned << "查找完成：已无重复文件，已移入回收站 2 个文件（20 B）";
    // binned keeps its two files and 20 bytes from the row above. Even for a stopped search the
    // text is 已无 (none left), not 尚未找到, because groups had been found.
    binned.groupsGone = 2;
    binned.unreadable = 1;
    binned.outcome = SearchOutcome::Stopped;
    QTest::newRow("stopped, every group down to one file")
        << binned
        << "查找已终止：已无重复文件，1 个文件无法读取，未参与比较，已移入回收站 2 个文件（20 B）";
    binned = summaryOf(SearchOutcome::Completed, 0, 0, 0);
    // groupsGone alone is enough for 已无重复文件. With no binned files the bin clause is left out
    // altogether.
    binned.groupsGone = 3;
    QTest::newRow("every group hidden, nothing in the bin") << binned << "查找完成：已无重复文件";
    binned.sameNameOnly = true;
    binned.binnedFiles = 1;
    binned.binnedBytes = 5;
    QTest::newRow("by name, every group down to one file")
        << binned << "查找完成：已无同名文件，已移入回收站 1 个文件（5 B）";
    binned = summaryOf(SearchOutcome::Completed, 1, 2, 10);
    // groupsGone does not show while a group remains: the text counts the one group left and says
    // nothing of the 83.
    binned.groupsGone = 83;
    binned.binnedFiles = 83;
    binned.binnedBytes = 830;
    QTest::newRow("one group left")
        << binned
        << "查找完成：已找到 1 组共 2 个重复文件，可释放 10 B，已移入回收站 83 个文件（830 B）";
    leftOut = summaryOf(SearchOutcome::Completed, 3, 7, qint64(1.2 * MiB));
    leftOut.unreadable = 2;
    leftOut.justCreated = 1500;
    QTest::newRow("unreadable and just created")
        << leftOut
        << "查找完成：已找到 3 组共 7 个重复文件，可释放 1.2 MB，2 "
           "个文件无法读取，未参与比较，1,500 项刚刚创建，未参与比较";
    leftOut = summaryOf(SearchOutcome::Completed, 0, 0, 0);
    leftOut.justCreated = 1;
    QTest::newRow("just created, nothing found")
        << leftOut << "查找完成：未找到重复文件，1 项刚刚创建，未参与比较";
    // Folders not listed and names not decoded are said apart from files
    // that cannot be read: each is its own reason.
    leftOut = summaryOf(SearchOutcome::Completed, 1, 2, 4);
    // Four different numbers show which field feeds which clause, and the row fixes their order:
    // files, folders, names, just created. The folder clause alone does not add 未参与比较 (not
    // compared).
    leftOut.unreadable = 1;
    leftOut.unreadableFolders = 2;
    leftOut.undecodable = 3;
    leftOut.justCreated = 4;
    QTest::newRow("folders and names left out")
        << leftOut
        << "查找完成：已找到 1 组共 2 个重复文件，可释放 4 B，1 个文件无法读取，未参与比较，2 "
           "个文件夹无法读取，"
           "3 项名称无法识别，未参与比较，4 项刚刚创建，未参与比较";
    leftOut = summaryOf(SearchOutcome::Completed, 0, 0, 0);
    leftOut.unreadableFolders = 1;
    QTest::newRow("a folder left out, nothing found")
        << leftOut << "查找完成：未找到重复文件，1 个文件夹无法读取";
    // Out of memory: what was found stands, and why it is not all.
    QTest::newRow("out of memory")
        << summaryOf(SearchOutcome::OutOfMemory, 2, 4, 20)
        << "系统资源不足，查找已停止：已找到 2 组共 4 个重复文件，可释放 20 B";
    QTest::newRow("out of memory before any group")
        << summaryOf(SearchOutcome::OutOfMemory, 0, 0, 0)
        << "系统资源不足，查找已停止：尚未找到重复文件";

    // Files that only share a name are no copies: nothing is known to be free.
    SearchSummary names = summaryOf(SearchOutcome::Completed, 1, 2, 1);
    // duplicateBytes is 1 here, yet the text must have no 可释放 (can be freed) clause. Bytes already
    // moved to the bin are still given, as the next row shows.
    names.sameNameOnly = true;
    QTest::newRow("by name") << names << "查找完成：已找到 1 组共 2 个同名文件";
    names.unreadable = 3;
    names.binnedFiles = 1;
    names.binnedBytes = 1;
    QTest::newRow("by name, files left out and moved")
        << names
        << "查找完成：已找到 1 组共 2 个同名文件，3 个文件无法读取，未参与比较，已移入回收站 1 "
           "个文件（1 B）";
    names = summaryOf(SearchOutcome::Completed, 0, 0, 0);
    names.sameNameOnly = true;
    QTest::newRow("by name, nothing found") << names << "查找完成：未找到同名文件";
    names.outcome = SearchOutcome::RowCapReached;
    names.groups = 500;
    names.files = 1000;
    QTest::newRow("by name, row cap")
        << names << "已达 1000 行上限，查找已停止：已找到 500 组共 1,000 个同名文件";
}

void TestProgressText::summaries()
{
    QFETCH(SearchSummary, summary);
    QFETCH(QString, text);
    // The cap is given to every row, but its number appears only in the texts for RowCapReached.
    QCOMPARE(summaryText(summary, 1000), text);
    QVERIFY(!summaryText(summary, 1000).contains(QLatin1Char('%')));
}

// These tests need only strings and numbers, so a QCoreApplication is enough and they run without
// a display.
QTEST_GUILESS_MAIN(TestProgressText)
#include "tst_progresstext.moc"
