#include "collectedfiles.h"
#include "fileidentity.h"
#include "filesystemfixtures.h"
#include "headstage.h"
#include "samplestage.h"
#include "searchclock.h"
#include "searchcounters.h"
#include "searchfixtures.h"
#include "sizestage.h"
#include "smallrunsplitter.h"
#include "testsandbox.h"
#include "treewalk.h"
#include "unopenedfiles.h"
#include "walkfilter.h"

#include <QtTest>

#include <memory>

namespace {

// Fixtures are made at the start of the program; looking at them as if ten
// seconds had passed makes none of them transient.
constexpr qint64 agedOffset = 10000;

// The files of a walk as a listing that opens none leaves them: neither
// readable nor identified yet.
void forgetOpens(CollectedFiles *files)
{
    for (FolderListing &listing : files->listings) {
        for (ListedFile &file : listing.files) {
            file.device = 0;
            file.inode = 0;
            file.identified = false;
            file.unopened = true;
        }
    }
}

// The files of a walk of folder, each then opened once as after a listing
// that opens none, by the rules of a search by content or by name. False
// when the walk or the opening failed, or a file could not be read.
bool openedAfterWalk(const QString &folder, bool everyIdentity, CollectedFiles *files,
                     SearchCounters *counters, UnopenedFileCounts *counts)
{
    std::atomic<bool> stop{false};
    if (!walkFolders({folder}, makeWalkFilter(plainSettings()), 2, stop, counters, files))
        return false;
    forgetOpens(files);
    std::vector<bool> dropped(size_t(files->count()), false);
    return openListedFiles(files, everyIdentity, 2, stop, counters, &dropped, counts)
        && std::find(dropped.begin(), dropped.end(), true) == dropped.end();
}

QString nameAt(const CollectedFiles &files, qsizetype pos)
{
    return QString::fromUtf8(files.nameAt(pos));
}

} // namespace

class TestUnopenedFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void identitiesOnlyWhereNeeded_data();
    void identitiesOnlyWhereNeeded();
    void hardLinksOfOneSizeAreOneFile();
    void samplesTakenOnOpen_data();
    void samplesTakenOnOpen();
    void headsTakenOnOpen_data();
    void headsTakenOnOpen();
    void onlyFilesOpen_data();
    void onlyFilesOpen();

private:
    std::unique_ptr<TestSandbox> sandbox;
    QString top;
};

void TestUnopenedFiles::initTestCase()
{
    sandbox = std::make_unique<TestSandbox>();
    top = sandbox->makeFolder("tree");
    // Sizes: pair, pair-link, twin and locked-twin share 4 bytes; lone and
    // locked-lone have sizes of their own. twin-copy shares twin's content.
    QVERIFY(writeFile(top + "/pair", "same"));
    QVERIFY(makeHardLink(top + "/pair", top + "/pair-link"));
    QVERIFY(writeFile(top + "/twin", "diff"));
    QVERIFY(writeFile(top + "/twin-copy", "diff"));
    QVERIFY(writeFile(top + "/lone", "lone file"));
    QVERIFY(writeFile(top + "/locked-twin", "held"));
    QVERIFY(writeFile(top + "/locked-lone", "held alone"));
    openUpForOthers(sandbox->root(), top);
    QVERIFY(lockAgainstReading(top + "/locked-twin"));
    QVERIFY(lockAgainstReading(top + "/locked-lone"));
    SearchClock::setOffsetMsecs(agedOffset);
}

void TestUnopenedFiles::cleanupTestCase()
{
    releaseReadLocks();
}

void TestUnopenedFiles::identitiesOnlyWhereNeeded_data()
{
    QTest::addColumn<bool>("everyIdentity");
    QTest::addColumn<QStringList>("identified");
    // A file whose size no other shares cannot be a second path: its
    // identity is never read. A search by name checks every identity.
    const QStringList sharing{"pair", "pair-link", "twin", "twin-copy"};
    QTest::newRow("by content") << false << sharing;
    QTest::newRow("by name") << true << (QStringList{"lone"} + sharing);
}

void TestUnopenedFiles::identitiesOnlyWhereNeeded()
{
    QFETCH(bool, everyIdentity);
    QFETCH(QStringList, identified);
    std::atomic<bool> stop{false};
    SearchCounters counters;
    CollectedFiles files;
    QVERIFY(walkFolders({top}, makeWalkFilter(plainSettings()), 2, stop, &counters, &files));
    QCOMPARE(files.count(), qsizetype(7));
    forgetOpens(&files);

    std::vector<bool> dropped(size_t(files.count()), false);
    UnopenedFileCounts counts;
    SearchCounters stageCounters;
    {
        UnprivilegedScope unprivileged;
        QVERIFY(openListedFiles(&files, everyIdentity, 2, stop, &stageCounters, &dropped, &counts));
    }
    QStringList seenIdentified;
    QStringList seenDropped;
    for (qsizetype pos = 0; pos < files.count(); ++pos) {
        const ListedFile &file = files.fileAt(pos);
        if (dropped[size_t(pos)])
            seenDropped << nameAt(files, pos);
        else
            QVERIFY2(!file.unopened, qPrintable(nameAt(files, pos)));
        if (file.identified)
            seenIdentified << nameAt(files, pos);
    }
    QCOMPARE(seenIdentified, identified);
    // Files that cannot be read go, whatever their size, counted as the walk
    // would count them.
    QCOMPARE(seenDropped, (QStringList{"locked-lone", "locked-twin"}));
    QCOMPARE(stageCounters.filesUnreadable.load(), qint64(2));
    QCOMPARE(counts.opened.load(), qint64(7));
    QCOMPARE(counts.identitiesRead.load(), qint64(identified.size()));
    // Files this small are compared whole later: none is sampled.
    QCOMPARE(counts.samplesTaken.load(), qint64(0));
}

// The identities read on demand tell the two names of one file: the search
// keeps the first and drops the other, as where the walk reads them.
void TestUnopenedFiles::hardLinksOfOneSizeAreOneFile()
{
    std::atomic<bool> stop{false};
    SearchCounters counters;
    CollectedFiles files;
    QVERIFY(walkFolders({top}, makeWalkFilter(plainSettings()), 2, stop, &counters, &files));
    forgetOpens(&files);
    std::vector<bool> dropped(size_t(files.count()), false);
    {
        UnprivilegedScope unprivileged;
        QVERIFY(openListedFiles(&files, false, 2, stop, &counters, &dropped));
    }
    qsizetype pair = -1;
    qsizetype link = -1;
    qsizetype twin = -1;
    for (qsizetype pos = 0; pos < files.count(); ++pos) {
        const QString name = nameAt(files, pos);
        if (name == "pair")
            pair = pos;
        else if (name == "pair-link")
            link = pos;
        else if (name == "twin")
            twin = pos;
    }
    QVERIFY(pair >= 0 && link >= 0 && twin >= 0);
    QVERIFY(files.fileAt(pair).identity() == files.fileAt(link).identity());
    QVERIFY(files.fileAt(pair).identity() != files.fileAt(twin).identity());
    QVERIFY(files.untrustedDevices.empty());

    UnprivilegedScope unprivileged;
    const QStringList kept = engineCollect({top}, plainSettings());
    QVERIFY(kept.contains(top + "/pair"));
    QVERIFY(!kept.contains(top + "/pair-link"));
    QVERIFY(kept.contains(top + "/twin"));
    QVERIFY(!kept.contains(top + "/locked-twin"));
}

// In a search by content the files the sample stage would sample are
// sampled through their one open after the walk; the stage splits their
// groups by those samples without opening them again: a file gone since it
// was sampled still takes its place. By name, nothing is read.
void TestUnopenedFiles::samplesTakenOnOpen_data()
{
    QTest::addColumn<bool>("everyIdentity");
    QTest::addColumn<qint64>("samples");
    QTest::newRow("by content") << false << qint64(4);
    QTest::newRow("by name") << true << qint64(0);
}

void TestUnopenedFiles::samplesTakenOnOpen()
{
    QFETCH(bool, everyIdentity);
    QFETCH(qint64, samples);
    const QString folder = sandbox->makeFolder(everyIdentity ? "sampled-by-name" : "sampled");
    // Above the sample floor; c differs from a in its last byte only.
    QByteArray content(int(SampleStage::sampleFloor) + 1000, 'x');
    QVERIFY(writeFile(folder + "/a", content));
    QVERIFY(writeFile(folder + "/b", content));
    QVERIFY(writeFile(folder + "/gone", content));
    content[content.size() - 1] = 'y';
    QVERIFY(writeFile(folder + "/c", content));
    QVERIFY(writeFile(folder + "/small", "not sampled"));
    QVERIFY(writeFile(folder + "/small-twin", "not sampled"));
    SearchCounters counters;
    CollectedFiles files;
    UnopenedFileCounts counts;
    QVERIFY(openedAfterWalk(folder, everyIdentity, &files, &counters, &counts));
    QCOMPARE(files.count(), qsizetype(6));
    QCOMPARE(counts.samplesTaken.load(), samples);
    if (everyIdentity)
        return;
    QVERIFY(QFile::remove(folder + "/gone"));

    const std::atomic<bool> stop{false};
    const StageContext context{&files, 2, -1, &stop, &counters, nullptr};
    SizeStage size;
    SampleStage sample;
    FileGroups found;
    const FileGroups split = sample.run(context, size.run(context, FileGroups(), &found), &found);
    QStringList groups;
    for (qsizetype g = 0; g < split.count(); ++g) {
        QStringList names;
        for (const qint32 *pos = split.first(g); pos != split.last(g); ++pos)
            names << nameAt(files, *pos);
        groups << names.join(' ');
    }
    groups.sort();
    QCOMPARE(groups, (QStringList{"a b gone", "small small-twin"}));
    QCOMPARE(counters.filesUnreadable.load(), qint64(0));
}

// Small files whose size more share than the small runs take are digested
// whole through their one open after the walk; the head stage groups them by
// those digests, each file stamped as it was opened then, without reading
// them again: a file gone since still takes its place. Where few enough
// share a size for the small runs, nothing is read at the open.
void TestUnopenedFiles::headsTakenOnOpen_data()
{
    QTest::addColumn<int>("alike");
    QTest::addColumn<qint64>("heads");
    const int most = int(SmallRunSplitter::maxFiles);
    QTest::newRow("more than the small runs take") << most << qint64(most + 1);
    QTest::newRow("as many as the small runs take") << most - 1 << qint64(0);
}

void TestUnopenedFiles::headsTakenOnOpen()
{
    QFETCH(int, alike);
    QFETCH(qint64, heads);
    const QString folder = sandbox->makeFolder(QString("heads-%1").arg(alike));
    QStringList names;
    for (int i = 0; i < alike; ++i) {
        names << QString("same%1").arg(i);
        QVERIFY(writeFile(folder + "/" + names.last(), "twelve bytes"));
    }
    QVERIFY(writeFile(folder + "/other", "other  bytes"));
    SearchCounters counters;
    CollectedFiles files;
    UnopenedFileCounts counts;
    QVERIFY(openedAfterWalk(folder, false, &files, &counters, &counts));
    QCOMPARE(counts.headsTaken.load(), heads);
    QCOMPARE(counts.identitiesRead.load(), qint64(alike + 1));
    if (heads == 0)
        return;
    QVERIFY(QFile::remove(folder + "/same0"));

    std::vector<ContentReader::Stamp> stamps(size_t(files.count()));
    const std::atomic<bool> stop{false};
    const StageContext context{&files, 2, -1, &stop, &counters, &stamps};
    SizeStage size;
    HeadStage head;
    FileGroups found;
    const FileGroups rest = head.run(context, size.run(context, FileGroups(), &found), &found);
    QCOMPARE(rest.count(), qsizetype(0));
    QCOMPARE(found.count(), qsizetype(1));
    QStringList grouped;
    for (const qint32 *pos = found.first(0); pos != found.last(0); ++pos) {
        grouped << nameAt(files, *pos);
        QVERIFY(stamps[size_t(*pos)].valid);
        QCOMPARE(stamps[size_t(*pos)].size, qint64(12));
    }
    QCOMPARE(grouped, names);
    QCOMPARE(counters.filesUnreadable.load(), qint64(0));
    QCOMPARE(counters.filesDigested.load(), qint64(alike + 1));
    QCOMPARE(counters.bytesDigested.load(), counters.bytesToDigest.load());
}

// The open of a listed file tells a readable file: a folder put in its
// place, or nothing there, is no file to read.
void TestUnopenedFiles::onlyFilesOpen_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("opens");
    QTest::newRow("file") << "pair" << true;
    QTest::newRow("folder") << "folder" << false;
    QTest::newRow("nothing") << "missing" << false;
    QTest::newRow("locked file") << "locked-lone" << false;
}

void TestUnopenedFiles::onlyFilesOpen()
{
    QFETCH(QString, name);
    QFETCH(bool, opens);
    const QString folder = sandbox->makeFolder("tree/folder");
    QVERIFY(!folder.isEmpty());
    const quint64 device = fileIdentity(top).device;
    for (const bool withIdentity : {false, true}) {
        ListedFile file;
        file.unopened = true;
        UnprivilegedScope unprivileged;
        QCOMPARE(openListedFile(top + "/" + name, device, withIdentity, &file), opens);
        if (opens) {
            QVERIFY(!file.unopened);
            QCOMPARE(file.identified, withIdentity);
        }
    }
}

QTEST_GUILESS_MAIN(TestUnopenedFiles)
#include "tst_unopenedfiles.moc"
