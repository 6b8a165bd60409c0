// Files that keep their bytes on the disk when a name of theirs goes to the
// bin: a symbolic link, a file with further names (hard links). What the
// table says of them, what it counts as freeable, and what a move reports
// as freed, with real links in a temporary folder.
#include "bulktrash.h"
#include "fileentry.h"
#include "filesystemfixtures.h"
#include "linkstatus.h"
#include "modalanswerer.h"
#include "resultactions.h"
#include "resultsharness.h"
#include "resultstally.h"
#include "resulttrashcontroller.h"
#include "testsandbox.h"
#include "trashedfile.h"

#include <QAccessible>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTextDocument>
#include <QtTest>

#include <memory>
#include <utility>

namespace {

QString plainText(const QString &tip)
{
    QTextDocument shown;
    shown.setHtml(tip);
    return shown.toPlainText();
}

// Row kinds: 'f' a file of its own, 'l' a file with one further name, 'm'
// with three, 's' a symbolic link; upper case where the row heads its group,
// '-' before a row hidden, blanks between groups for the eye.
QList<DupEntry> entriesOf(const QString &layout, qint64 size, QList<int> *hiddenRows)
{
    QList<DupEntry> entries;
    bool hideNext = false;
    for (const QChar kind : layout) {
        if (kind == QLatin1Char(' '))
            continue;
        if (kind == QLatin1Char('-')) {
            hideNext = true;
            continue;
        }
        const char lower = kind.toLower().toLatin1();
        DupEntry entry =
            makeEntry(QStringLiteral("/d/%1/file.bin").arg(entries.size()), kind.isUpper());
        entry.size = size;
        entry.links = lower == 'l' ? 2 : lower == 'm' ? 4 : 1;
        entry.isSymbolicLink = lower == 's';
        if (std::exchange(hideNext, false))
            *hiddenRows << int(entries.size());
        entries << entry;
    }
    return entries;
}

#ifndef Q_OS_WIN
bool answerYes(QWidget *modal, QStringList *texts)
{
    auto *box = qobject_cast<QMessageBox *>(modal);
    if (!box)
        return false;
    *texts << box->text();
    return ModalAnswerer::pressButton(box, QStringLiteral("是"))
        || ModalAnswerer::pressButton(box, QStringLiteral("确定"));
}
#endif

} // namespace

class TestSecondNames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void nameCellSaysNothingIsFreed_data();
    void nameCellSaysNothingIsFreed();
    void freeableLeavesOutWhatFreesNothing_data();
    void freeableLeavesOutWhatFreesNothing();
    void spaceFreedNowReadsThePath_data();
    void spaceFreedNowReadsThePath();
    void moveFreesWhatTheDiskGetsBack_data();
    void moveFreesWhatTheDiskGetsBack();
    void movesReportOnlyTheSpaceFreed_data();
    void movesReportOnlyTheSpaceFreed();

private:
    bool inBin(const QString &path) const;

    std::unique_ptr<TestSandbox> sandbox;
    int fixtures = 0;
};

void TestSecondNames::initTestCase()
{
    sandbox = std::make_unique<TestSandbox>();
}

bool TestSecondNames::inBin(const QString &path) const
{
    for (const TrashedFile &file : trashedFiles(sandbox->dataHome() + "/Trash")) {
        if (file.originalPath == path)
            return true;
    }
    return false;
}

void TestSecondNames::nameCellSaysNothingIsFreed_data()
{
    QTest::addColumn<int>("links");
    QTest::addColumn<bool>("symbolicLink");
    QTest::addColumn<QString>("why");
    QTest::newRow("file of its own") << 1 << false << QString();
    QTest::newRow("one further name")
        << 2 << false << QStringLiteral("此文件另有 1 个硬链接，移入回收站不会释放空间");
    QTest::newRow("three further names")
        << 4 << false << QStringLiteral("此文件另有 3 个硬链接，移入回收站不会释放空间");
    QTest::newRow("symbolic link")
        << 1 << true << QStringLiteral("这是一个链接，移入回收站不会释放空间");
    // The link is what goes: the names of its target do not matter.
    QTest::newRow("link to a file with names")
        << 3 << true << QStringLiteral("这是一个链接，移入回收站不会释放空间");
}

void TestSecondNames::nameCellSaysNothingIsFreed()
{
    QFETCH(int, links);
    QFETCH(bool, symbolicLink);
    QFETCH(QString, why);
    ResultsHarness harness;
    DupEntry head = makeEntry("/d/a/clip.mkv", true);
    head.size = 1024;
    DupEntry member = makeEntry("/d/b/clip.mkv", false);
    member.size = 1024;
    member.links = links;
    member.isSymbolicLink = symbolicLink;
    harness.addRow(0, head);
    harness.addRow(1, member);
    const QString share = QStringLiteral("大小：1.0 KB，本组 2 个文件，共 2.0 KB");
    const QString told = why.isEmpty() ? share : share + "\n" + why;
    const QModelIndex name = harness.table.model()->index(1, NameCol);
    QCOMPARE(name.data(Qt::AccessibleDescriptionRole).toString(), told);
    QCOMPARE(plainText(name.data(Qt::ToolTipRole).toString()), "clip.mkv\n" + told);
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(&harness.table);
    QVERIFY(view && view->tableInterface());
    QCOMPARE(view->tableInterface()->cellAt(1, NameCol)->text(QAccessible::Description), told);
    // The head frees its bytes: nothing is said of it.
    QCOMPARE(
        harness.table.model()->index(0, NameCol).data(Qt::AccessibleDescriptionRole).toString(),
        share);
}

// Each row 100 bytes; "可释放" is what moving all shown copies of a group but
// one frees, the one kept being one that would free nothing.
void TestSecondNames::freeableLeavesOutWhatFreesNothing_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<qint64>("freeable");
    QTest::newRow("copies of their own") << "Fff" << 200ll;
    QTest::newRow("a copy with a further name") << "Ffl" << 200ll;
    QTest::newRow("two copies that keep their bytes") << "Fls" << 100ll;
    QTest::newRow("head with further names, a copy of its own") << "Mf" << 100ll;
    QTest::newRow("links only") << "Ss" << 0ll;
    QTest::newRow("names only") << "Lm" << 0ll;
    QTest::newRow("the copy of its own hidden") << "Fl-f" << 100ll;
    QTest::newRow("two groups") << "Ffl Ss" << 200ll;
}

void TestSecondNames::freeableLeavesOutWhatFreesNothing()
{
    QFETCH(QString, layout);
    ResultsHarness harness;
    QList<int> hidden;
    const QList<DupEntry> entries = entriesOf(layout, 100, &hidden);
    for (int row = 0; row < entries.size(); ++row)
        harness.addRow(row, entries.at(row));
    harness.model().setRowsHidden(hidden, true);
    QTEST(tallyResultRows(harness.model()).duplicateBytes, "freeable");
}

// Right before a move, the path itself says what it frees: its names now,
// whatever the search saw; the search's facts where it cannot be read.
void TestSecondNames::spaceFreedNowReadsThePath_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("linksSeen");
    QTest::addColumn<bool>("linkSeen");
    QTest::addColumn<bool>("frees");
    QTest::newRow("file of its own") << "own" << 1 << false << true;
    QTest::newRow("further name made since") << "named" << 1 << false << false;
    QTest::newRow("further name removed since") << "own" << 3 << false << true;
    QTest::newRow("symbolic link") << "link" << 1 << false << false;
    QTest::newRow("gone, seen with a further name") << "gone" << 2 << false << false;
    QTest::newRow("gone, seen as a link") << "gone" << 1 << true << false;
    QTest::newRow("gone, seen as a file of its own") << "gone" << 1 << false << true;
}

void TestSecondNames::spaceFreedNowReadsThePath()
{
    QFETCH(QString, kind);
    QFETCH(int, linksSeen);
    QFETCH(bool, linkSeen);
    QFETCH(bool, frees);
    if (kind == "link" && !symbolicLinksPossible())
        QSKIP(noSymbolicLinks());
    const QString folder = sandbox->makeFolder(QStringLiteral("now-%1").arg(++fixtures));
    const QString target = folder + "/target.bin";
    QVERIFY(writeFile(target, QByteArray(300, 'n')));
    QString path = target;
    if (kind == "named" && !makeHardLink(target, folder + "/second name.bin"))
        QSKIP("no hard links on this file system");
    if (kind == "link") {
        path = folder + "/link.bin";
        QVERIFY(QFile::link(target, path));
    }
    DupEntry entry = entryOfFile(target, false);
    entry.path = kind == "gone" ? folder + "/gone.bin" : path;
    entry.links = linksSeen;
    entry.isSymbolicLink = linkSeen;
    QCOMPARE(spaceFreedNow(entry), frees ? 300ll : 0ll);
}

// What a move gives back is judged by what the path is when it goes, not by
// what the search saw: names added or removed since count.
void TestSecondNames::moveFreesWhatTheDiskGetsBack_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("linksSeen");
    QTest::addColumn<bool>("frees");
    QTest::newRow("file of its own") << "own" << 1 << true;
    QTest::newRow("further name outside the results") << "named" << 1 << false;
    QTest::newRow("further name seen by the search") << "named" << 2 << false;
    QTest::newRow("further name removed since the search") << "own" << 2 << true;
    QTest::newRow("symbolic link") << "link" << 1 << false;
}

void TestSecondNames::moveFreesWhatTheDiskGetsBack()
{
#ifdef Q_OS_WIN
    QSKIP("the moved file is looked for in a freedesktop.org bin");
#else
    QFETCH(QString, kind);
    QFETCH(int, linksSeen);
    QFETCH(bool, frees);
    const QString folder = sandbox->makeFolder(QStringLiteral("move-%1").arg(++fixtures));
    const QByteArray content(4096, 'x');
    const QString target = folder + "/target.bin";
    QVERIFY(writeFile(target, content));
    QString path = target;
    if (kind == "named")
        QVERIFY(makeHardLink(target,
                             sandbox->makeFolder(QStringLiteral("elsewhere-%1").arg(fixtures))
                                 + "/other name.bin"));
    if (kind == "link") {
        path = folder + "/link.bin";
        QVERIFY(QFile::link(target, path));
    }
    DupEntry entry = entryOfFile(path, false);
    entry.links = linksSeen;
    entry.isSymbolicLink = false; // what the search saw is overruled by what is there
    const RowTrashResult result = sendEntryToBin(entry);
    QCOMPARE(int(result.outcome), int(RowTrashOutcome::Moved));
    QVERIFY(!QFileInfo(path).isSymLink() && !QFileInfo::exists(path));
    QVERIFY(inBin(path));
    QCOMPARE(result.freedBytes, frees ? qint64(content.size()) : 0ll);
#endif
}

// A film and its copy, the copy with a second name beside it that the
// results do not show: moving the copy frees nothing, whether the search
// saw its second name or not, and neither the move's notice nor the bar's
// summary may say otherwise.
void TestSecondNames::movesReportOnlyTheSpaceFreed_data()
{
    QTest::addColumn<bool>("bulk");
    QTest::addColumn<int>("linksSeen");
    QTest::newRow("bulk move, second name seen") << true << 2;
    QTest::newRow("bulk move, second name made since") << true << 1;
    QTest::newRow("row's trash button, second name seen") << false << 2;
    QTest::newRow("row's trash button, second name made since") << false << 1;
}

void TestSecondNames::movesReportOnlyTheSpaceFreed()
{
#ifdef Q_OS_WIN
    QSKIP("the moved file is looked for in a freedesktop.org bin");
#else
    QFETCH(bool, bulk);
    QFETCH(int, linksSeen);
    const QString root = sandbox->makeFolder(QStringLiteral("film-%1").arg(++fixtures));
    const QByteArray film(20 * 1024 * 1024, 'f');
    const QString movie = root + "/A/movie.mkv";
    const QString copy = root + "/B/a-link.mkv";
    const QString original = root + "/B/z-orig.mkv";
    QVERIFY(writeFile(movie, film));
    QVERIFY(writeFile(copy, film));
    QVERIFY(makeHardLink(copy, original));

    ResultsView table;
    ResultsModel *model = table.resultsModel();
    ResultTrashController controller(model, nullptr);
    DupEntry copyEntry = entryOfFile(copy, false);
    copyEntry.links = linksSeen;
    model->insertEntries(0, {entryOfFile(movie, true), copyEntry});

    QStringList texts;
    ModalAnswerer answerer;
    answerer.setHandler([&texts](QWidget *modal) {
        if (!answerYes(modal, &texts))
            ModalAnswerer::dismiss(modal);
    });
    if (bulk)
        controller.trashUnlocked();
    else
        controller.trashRow(1);
    QTRY_VERIFY_WITH_TIMEOUT(!controller.isBusy(), 30000);
    QTRY_VERIFY(table.isRowHidden(1));

    QVERIFY(inBin(copy));
    QVERIFY(QFileInfo::exists(original) && QFileInfo::exists(movie));
    if (bulk) {
        QTRY_COMPARE(texts.size(), 2);
        QVERIFY2(texts.at(1).startsWith(QStringLiteral("已移入回收站：1 个文件，释放 0 B")),
                 qPrintable(texts.at(1)));
    } else {
        QVERIFY2(texts.isEmpty(), qPrintable(texts.join('\n')));
    }
    const ResultsTally tally = tallyResultRows(*model);
    QCOMPARE(tally.binnedFiles, 1ll);
    // What the bar's "已移入回收站 1 个文件（…）" is made of.
    QCOMPARE(tally.binnedBytes, 0ll);
#endif
}

QTEST_MAIN(TestSecondNames)
#include "tst_secondnames.moc"
