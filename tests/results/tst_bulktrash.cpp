#include "bulktrash.h"
#include "cellcontrol.h"
#include "fileentry.h"
#include "heldbinmove.h"
#include "filesystemfixtures.h"
#include "modalanswerer.h"
#include "resultsmodel.h"
#include "resultsview.h"
#include "binjob.h"
#include "resulttrashcontroller.h"
#include "scratchmount.h"
#include "lockrules.h"
#include "testsandbox.h"
#include "trashedfile.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <memory>
#include <utility>

namespace {

// The kind of a notice box, told by its picture.
QString noticeKind(const QMessageBox *box)
{
    const QImage shown = box->iconPixmap().toImage();
    const QStringList kinds = {"success", "information", "question", "fail"};
    for (int i = 0; i < kinds.size(); ++i) {
        const QString picture = QStringLiteral(":/icons/images/img-%1.png").arg(i + 1);
        if (shown == QPixmap(picture).toImage())
            return kinds.at(i);
    }
    return QString();
}

// Answers the question with `answer` and records every box as "kind: text".
class NoticeBoxes
{
public:
    explicit NoticeBoxes(const QString &answer = QStringLiteral("是"))
    {
        answerer.setHandler([this, answer](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box) {
                ModalAnswerer::dismiss(modal);
                return;
            }
            seen << noticeKind(box) + ": " + box->text();
            if (!ModalAnswerer::pressButton(box, answer))
                ModalAnswerer::dismiss(box);
        });
    }

    QStringList seen;

private:
    ModalAnswerer answerer;
};

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestBulkTrash : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void bulkMoveKeepsLockedAndOnePerGroup_data();
    void bulkMoveKeepsLockedAndOnePerGroup();
    void changedFilesAreLeftAlone_data();
    void changedFilesAreLeftAlone();
    void groupWhoseKeptCopiesChangedIsLeftAlone_data();
    void groupWhoseKeptCopiesChangedIsLeftAlone();
    void keptCopyChangedDuringTheMove_data();
    void keptCopyChangedDuringTheMove();
    void rowsOfTheMoveWaitForIt();
    void sameNameOnlyMovesOnlyEqualContent_data();
    void sameNameOnlyMovesOnlyEqualContent();
    void binThatCannotBeSetUpFailsEachFile();
    void fullDiskCountsEachFileAsFailed();
    void answeringNoMovesNothing();
    void nothingUnlockedAsksNothing();
    void stopEndsAfterTheCurrentFile();
    void stoppedUndoLeavesTheRestToTakeBack();
    void forgetDuringAMoveEndsItQuietly();
    void endDuringAMoveWaitsForTheFileInProgress();
    void rowMoveAndUndoLeaveTheWindowFree();
    void stopDropsPressesStillWaiting();
    void undoTakesBackStepAfterStep();
    void undoKeepsAHundredSteps();
    void undoNeverOverwritesATakenPlace();
    void undoLeavesAFileWhoseRecordDiffers();
    void undoKeepsAFileWhoseFolderIsGone_data();
    void undoKeepsAFileWhoseFolderIsGone();
    void actionsFollowSearchAndRecord();
    void undoOfAStepAcrossTwoFileSystems();
    void buttonOfARowTheMoveHasTakenDoesNothing();

private:
    // Builds one row per layout letter in a fresh table: 'H' a group head
    // (locked), 'h' a head unlocked by the user, 'm' a member, 'L' a member
    // locked by the user, 'X' a head whose row was hidden before. Each row
    // gets a file of its own, in folder when given; contents, when given,
    // holds each row's file content.
    void buildTable(const QString &layout, const QString &folder = QString(),
                    const QList<QByteArray> &contents = {});
    // The same with each row's file in a folder of its own choosing.
    void buildTableIn(const QString &layout, const QStringList &rowFolders,
                      const QList<QByteArray> &contents = {});
    QString fileOfRow(int row) const { return files.at(row); }
    qint64 sizeOfRows(const QList<int> &rows) const;
    // Exactly the files of rows are in the bin, and their rows hidden.
    void verifyMovedRows(const QList<int> &rows, const QString &layout) const;
    bool inBin(const QString &path) const;
    void runBulk();
    void runUndo();
    // A row's trash button, and the wait for its file to go.
    void trashRowNow(int row);
    // Whether the event loop serves a timer, while the move is held.
    bool loopAnswers(const HeldBinMove &held);

    std::unique_ptr<TestSandbox> sandbox;
    std::unique_ptr<ResultsView> table;
    ResultsModel *model = nullptr;
    std::unique_ptr<ResultTrashController> controller;
    QStringList files;
    int fixtureCount = 0;
};

void TestBulkTrash::initTestCase()
{
    sandbox = std::make_unique<TestSandbox>();
}

void TestBulkTrash::cleanup()
{
    controller.reset();
    table.reset();
}

void TestBulkTrash::buildTable(const QString &layout, const QString &inFolder,
                               const QList<QByteArray> &contents)
{
    const QString folder = inFolder.isEmpty()
        ? sandbox->makeFolder(QStringLiteral("fixture-%1").arg(fixtureCount + 1))
        : inFolder;
    buildTableIn(layout, QStringList(layout.size(), folder), contents);
}

void TestBulkTrash::buildTableIn(const QString &layout, const QStringList &rowFolders,
                                 const QList<QByteArray> &contents)
{
    controller.reset();
    table = std::make_unique<ResultsView>();
    model = table->resultsModel();
    controller = std::make_unique<ResultTrashController>(model, nullptr);
    QObject::connect(table.get(), &ResultsView::trashRequested, controller.get(),
                     &ResultTrashController::trashRow);
    files.clear();
    ++fixtureCount;
    for (int row = 0; row < layout.size(); ++row) {
        const QChar kind = layout.at(row);
        const QString path = rowFolders.at(row) + QStringLiteral("/copy %1.txt").arg(row);
        QVERIFY(writeFile(path,
                          row < contents.size() ? contents.at(row)
                                                : "content of row " + QByteArray::number(row)));
        files << path;
        const bool head = kind == 'H' || kind == 'h' || kind == 'X';
        model->insertEntries(row, {entryOfFile(path, head)});
        if (kind == 'h' || kind == 'L')
            // As a click on the lock box does.
            model->setLocked(row, !model->isLocked(row));
        if (kind == 'X')
            model->setRowHidden(row, true);
    }
}

qint64 TestBulkTrash::sizeOfRows(const QList<int> &rows) const
{
    qint64 bytes = 0;
    for (const int row : rows)
        bytes += QFileInfo(fileOfRow(row)).size();
    return bytes;
}

void TestBulkTrash::verifyMovedRows(const QList<int> &rows, const QString &layout) const
{
    for (int row = 0; row < layout.size(); ++row) {
        const bool goes = rows.contains(row);
        QCOMPARE(QFileInfo::exists(fileOfRow(row)), !goes);
        QCOMPARE(inBin(fileOfRow(row)), goes);
        QCOMPARE(table->isRowHidden(row), goes || layout.at(row) == 'X');
    }
}

bool TestBulkTrash::inBin(const QString &path) const
{
    for (const TrashedFile &file : trashedFiles(sandbox->dataHome() + "/Trash")) {
        if (file.originalPath == path)
            return true;
    }
    return false;
}

void TestBulkTrash::runBulk()
{
    controller->trashUnlocked();
    QTRY_VERIFY_WITH_TIMEOUT(!controller->isBusy(), 30000);
}

void TestBulkTrash::trashRowNow(int row)
{
    controller->trashRow(row);
    QTRY_VERIFY_WITH_TIMEOUT(!controller->isBusy(), 30000);
}

bool TestBulkTrash::loopAnswers(const HeldBinMove &held)
{
    bool fired = false;
    bool heldThen = false;
    QTimer zero;
    zero.setSingleShot(true);
    connect(&zero, &QTimer::timeout, &zero, [&] {
        fired = true;
        heldThen = held.isHolding();
    });
    zero.start(0);
    QDeadlineTimer deadline(5000);
    while (!fired && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return fired && heldThen;
}

void TestBulkTrash::runUndo()
{
    QVERIFY(controller->canUndo());
    controller->undoLastTrash();
    QTRY_VERIFY_WITH_TIMEOUT(!controller->isBusy(), 30000);
}

void TestBulkTrash::bulkMoveKeepsLockedAndOnePerGroup_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QList<int>>("moved");
    // First: the bin does not exist yet.
    QTest::newRow("locked heads, unlocked members") << "Hmm" << QList<int>({1, 2});
    QTest::newRow("a member locked by the user") << "HmLHm" << QList<int>({1, 4});
    QTest::newRow("every row unlocked: the first is kept") << "hmmHm" << QList<int>({1, 2, 4});
    QTest::newRow("a hidden first row: the first shown is kept") << "XmmHm" << QList<int>({2, 4});
    QTest::newRow("a head alone, unlocked") << "hHm" << QList<int>({2});
}

void TestBulkTrash::bulkMoveKeepsLockedAndOnePerGroup()
{
    QFETCH(QString, layout);
    QFETCH(QList<int>, moved);
    if (runsUnderWine())
        QSKIP(noBinUnderWine());
    if (QTest::currentDataTag() == QLatin1String("locked heads, unlocked members"))
        QVERIFY(!QFileInfo::exists(sandbox->dataHome()));
    buildTable(layout);
    QCOMPARE(rowsForBulkTrash(*model), moved);
    const qint64 bytes = sizeOfRows(moved);
    NoticeBoxes notices;

    runBulk();

    verifyMovedRows(moved, layout);
    QCOMPARE(
        notices.seen,
        QStringList({"question: " + bulkTrashQuestion(int(moved.size()), bytes),
                     "success: " + bulkTrashSummary({int(moved.size()), bytes, 0, 0, {}, 0})}));
    QVERIFY(folderEntries(sandbox->workDir()).isEmpty());
}

void TestBulkTrash::changedFilesAreLeftAlone_data()
{
    addChangesAfterSearch();
}

void TestBulkTrash::changedFilesAreLeftAlone()
{
    QFETCH(QString, change);
    if (runsUnderWine())
        QSKIP(noBinUnderWine());
    buildTable("Hmm");
    const QString changed = fileOfRow(1);
    QByteArray content;
    QVERIFY(changeAfterSearch(changed, change, &content));
    const qint64 bytes = QFileInfo(fileOfRow(2)).size();
    NoticeBoxes notices;

    runBulk();

    QVERIFY(!table->isRowHidden(1));
    QVERIFY(!inBin(changed));
    QCOMPARE(contentOf(changed), content);
    QCOMPARE(QFileInfo(changed).isDir(), change == "folder");
    QVERIFY(table->isRowHidden(2));
    QVERIFY(inBin(fileOfRow(2)));
    QCOMPARE(notices.seen.value(1), "success: " + bulkTrashSummary({1, bytes, 1, 0, {}, 0}));
}

void TestBulkTrash::groupWhoseKeptCopiesChangedIsLeftAlone_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QList<int>>("changed");
    QTest::addColumn<QList<int>>("moved");
    QTest::newRow("locked head gone") << "Hmm"
                                      << "gone" << QList<int>{0} << QList<int>{};
    QTest::newRow("locked head written to") << "Hmm"
                                            << "appended" << QList<int>{0} << QList<int>{};
    QTest::newRow("locked head replaced") << "Hmm"
                                          << "replaced" << QList<int>{0} << QList<int>{};
    QTest::newRow("all unlocked, the first kept is gone")
        << "hmm"
        << "gone" << QList<int>{0} << QList<int>{};
    QTest::newRow("one of two kept copies gone") << "HmL"
                                                 << "gone" << QList<int>{0} << QList<int>{1};
    QTest::newRow("both kept copies gone") << "HmL"
                                           << "gone" << QList<int>{0, 2} << QList<int>{};
    QTest::newRow("only the first group's head gone") << "HmmHm"
                                                      << "gone" << QList<int>{0} << QList<int>{4};
}

// A group whose kept copies are all gone or changed holds no known copy
// outside the bin any more: its members stay where they are.
void TestBulkTrash::groupWhoseKeptCopiesChangedIsLeftAlone()
{
    QFETCH(QString, layout);
    QFETCH(QString, change);
    QFETCH(QList<int>, changed);
    QFETCH(QList<int>, moved);
    if (runsUnderWine())
        QSKIP(noBinUnderWine());
    buildTable(layout);
    const QList<int> sent = rowsForBulkTrash(*model);
    for (const int row : changed) {
        QByteArray content;
        QVERIFY(changeAfterSearch(fileOfRow(row), change, &content));
    }
    NoticeBoxes notices;
    const qint64 bytes = sizeOfRows(moved);

    runBulk();

    for (int row = 0; row < layout.size(); ++row) {
        QCOMPARE(inBin(fileOfRow(row)), moved.contains(row));
        QCOMPARE(table->isRowHidden(row), moved.contains(row));
        if (!moved.contains(row) && !changed.contains(row))
            QCOMPARE(contentOf(fileOfRow(row)), "content of row " + QByteArray::number(row));
    }
    BulkTrashTally tally;
    tally.moved = int(moved.size());
    tally.movedBytes = bytes;
    tally.leftAlone = tally.keptChanged = int(sent.size() - moved.size());
    QCOMPARE(notices.seen.value(1), "success: " + bulkTrashSummary(tally));
}

void TestBulkTrash::keptCopyChangedDuringTheMove_data()
{
    QTest::addColumn<bool>("removed");
    QTest::newRow("removed by another program") << true;
    QTest::newRow("written to by another program") << false;
}

// The kept copies are looked at right before each file goes, on the thread
// that moves it, not when it joined the move: here the kept file goes or
// changes while the first copy is on its way, and the other copies stay.
void TestBulkTrash::keptCopyChangedDuringTheMove()
{
    QFETCH(bool, removed);
    if (runsUnderWine())
        QSKIP(noBinUnderWine());
    buildTable("Hmmm");
    const qint64 bytes = sizeOfRows({1});
    NoticeBoxes notices;
    HeldBinMove held(fileOfRow(1));
    controller->trashUnlocked();
    QVERIFY(held.waitUntilHolding());

    if (removed)
        QVERIFY(QFile::remove(fileOfRow(0)));
    else
        QVERIFY(writeFile(fileOfRow(0), "written over by someone else"));
    held.release();
    QTRY_VERIFY_WITH_TIMEOUT(!controller->isBusy(), 30000);

    for (int row = 1; row < 4; ++row) {
        QCOMPARE(inBin(fileOfRow(row)), row == 1);
        QCOMPARE(QFileInfo(fileOfRow(row)).isFile(), row != 1);
        QCOMPARE(table->isRowHidden(row), row == 1);
    }
    BulkTrashTally tally;
    tally.moved = 1;
    tally.movedBytes = bytes;
    tally.leftAlone = tally.keptChanged = 2;
    QCOMPARE(notices.seen.value(1), "success: " + bulkTrashSummary(tally));
    QVERIFY(!held.timedOut());
}

// While a move holds the rows of its groups, their lock boxes, trash
// buttons and the lock rules cannot change them under it: each is refused
// and says why, and every group keeps the copy it keeps.
void TestBulkTrash::rowsOfTheMoveWaitForIt()
{
    if (runsUnderWine())
        QSKIP(noBinUnderWine());
    const QString layout = "HmHmHm";
    buildTable(layout);
    const qint64 bytes = sizeOfRows({1, 3, 5});
    table->show();
    QVERIFY(QTest::qWaitForWindowExposed(table.get()));
    NoticeBoxes notices;
    HeldBinMove held(fileOfRow(1));
    controller->trashUnlocked();
    QVERIFY(held.waitUntilHolding());

    // The kept head of the second group: unlocked by its box, then its
    // button pressed, as a user would to move it first.
    CellControl(table.get(), 2, ResultsModel::LockColumn).click();
    QVERIFY(model->isLocked(2));
    model->setLocked(4, false);
    QVERIFY(model->isLocked(4));
    controller->trashRow(2);
    controller->trashRow(3);
    model->setLocks(rowLocksInFolder(*model, folderOfPath(fileOfRow(0)), false));
    QTRY_VERIFY_WITH_TIMEOUT(notices.seen.size() >= 3, 30000);
    QVERIFY(QFileInfo(fileOfRow(2)).isFile());
    QVERIFY(QFileInfo(fileOfRow(3)).isFile());
    held.release();
    QTRY_VERIFY_WITH_TIMEOUT(!controller->isBusy(), 30000);

    verifyMovedRows({1, 3, 5}, layout);
    for (int row = 0; row < layout.size(); ++row)
        QCOMPARE(model->isLocked(row), row % 2 == 0);
    QVERIFY(notices.seen.contains("information: " + heldRowLockText()));
    QVERIFY(notices.seen.contains("information: " + heldRowTrashText()));
    QVERIFY(notices.seen.contains("success: " + bulkTrashSummary({3, bytes, 0, 0, {}, 0})));
    // Once the move has ended, the rows are the user's again.
    model->setLocked(2, false);
    QVERIFY(!model->isLocked(2));
    QVERIFY(!held.timedOut());
}

void TestBulkTrash::sameNameOnlyMovesOnlyEqualContent_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QList<QByteArray>>("contents");
    QTest::addColumn<QList<int>>("moved");
    const QByteArray large(3 * 1024 * 1024 + 5, 'x');
    QByteArray largeOtherEnd = large;
    largeOtherEnd[largeOtherEnd.size() - 1] = 'y';
    QByteArray largeOtherStart = large;
    largeOtherStart[0] = 'y';
    QTest::newRow("a.txt \"3\" and a.txt \"4\"")
        << "Hm" << QList<QByteArray>{"3", "4"} << QList<int>{};
    QTest::newRow("one member equal, one not")
        << "Hmm" << QList<QByteArray>{"3", "3", "4"} << QList<int>{1};
    QTest::newRow("equal to the second kept copy only")
        << "HLm" << QList<QByteArray>{"a", "b", "b"} << QList<int>{2};
    QTest::newRow("empty files") << "Hm" << QList<QByteArray>{"", ""} << QList<int>{1};
    QTest::newRow("large and equal") << "Hm" << QList<QByteArray>{large, large} << QList<int>{1};
    QTest::newRow("large, the last byte differs")
        << "Hm" << QList<QByteArray>{large, largeOtherEnd} << QList<int>{};
    QTest::newRow("large, several members")
        << "Hmmm" << QList<QByteArray>{large, largeOtherStart, large, largeOtherEnd}
        << QList<int>{2};
}

// Files found by name may hold anything: only a copy of what the group
// keeps, byte for byte when it goes, is surplus.
void TestBulkTrash::sameNameOnlyMovesOnlyEqualContent()
{
    QFETCH(QString, layout);
    QFETCH(QList<QByteArray>, contents);
    QFETCH(QList<int>, moved);
    if (runsUnderWine())
        QSKIP(noBinUnderWine());
    buildTable(layout, QString(), contents);
    model->setSameNameOnly(true);
    const QList<int> sent = rowsForBulkTrash(*model);
    qint64 sentBytes = 0;
    for (const int row : sent)
        sentBytes += contents.at(row).size();
    NoticeBoxes notices;

    runBulk();

    qint64 bytes = 0;
    for (int row = 0; row < layout.size(); ++row) {
        const bool goes = moved.contains(row);
        QCOMPARE(inBin(fileOfRow(row)), goes);
        QCOMPARE(table->isRowHidden(row), goes);
        if (!goes)
            QVERIFY(contentOf(fileOfRow(row)) == contents.at(row));
        bytes += goes ? contents.at(row).size() : 0;
    }
    BulkTrashTally tally;
    tally.moved = int(moved.size());
    tally.movedBytes = bytes;
    tally.notSameContent = int(sent.size() - moved.size());
    QCOMPARE(notices.seen,
             QStringList({"question: " + bulkTrashQuestion(int(sent.size()), sentBytes, true),
                          "success: " + bulkTrashSummary(tally)}));
}

void TestBulkTrash::binThatCannotBeSetUpFailsEachFile()
{
#ifdef Q_OS_WIN
    // Wine's shell fails every move; the real shell's bin takes no setting.
    if (!runsUnderWine())
        QSKIP("the shell's recycle bin cannot be made unusable from a test");
#endif
    buildTable("Hmm");
    const QString blocked = sandbox->makeFolder("blocked") + "/file";
    QVERIFY(writeFile(blocked, "not a folder"));
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(blocked + "/data"));
    NoticeBoxes notices;

    runBulk();
    // A row's own button says why as well.
    trashRowNow(2);
    qputenv("XDG_DATA_HOME", previous);

    for (int row = 1; row < 3; ++row) {
        QVERIFY(!table->isRowHidden(row));
        QVERIFY(QFileInfo(fileOfRow(row)).isFile());
    }
    // The summary says why the first one stayed: wine's shell has no bin to
    // move into, and here no bin can be made under a file.
    BulkTrashTally failed{0, 0, 0, 2, fileOfRow(1), 0};
    failed.firstFailedWhy = runsUnderWine() ? QStringLiteral("系统的外壳不能把文件移入回收站")
                                            : QStringLiteral("此位置没有可用的回收站");
    QCOMPARE(notices.seen.value(1), "fail: " + bulkTrashSummary(failed));
    QVERIFY(notices.seen.value(1).contains(QStringLiteral("，原因：") + failed.firstFailedWhy));
    QCOMPARE(notices.seen.value(2),
             QStringLiteral("fail: 移入回收站失败：") + QDir::toNativeSeparators(fileOfRow(2))
                 + "（" + failed.firstFailedWhy + "）");
    QVERIFY(!controller->canUndo());
    QVERIFY(folderEntries(sandbox->workDir()).isEmpty());
}

// A bin whose disk is full takes no file: each stays, with its row, and
// counts as failed; no record is left without its file or cut short.
void TestBulkTrash::fullDiskCountsEachFileAsFailed()
{
    if (runsUnderWine())
        QSKIP(noBinUnderWine());
    const ScratchMount disk(sandbox->root() + "/full-disk", "size=4m");
    if (!disk.isMounted())
        QSKIP("a tmpfs cannot be mounted here (needs root)");
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(disk.path() + "/data"));
    buildTable("Hmmm", disk.path() + "/files");
    trashRowNow(1);
    QVERIFY(table->isRowHidden(1));
    disk.fill();
    NoticeBoxes notices;

    runBulk();
    qputenv("XDG_DATA_HOME", previous);

    for (int row = 2; row < 4; ++row) {
        QVERIFY(!table->isRowHidden(row));
        QCOMPARE(contentOf(fileOfRow(row)), "content of row " + QByteArray::number(row));
    }
    BulkTrashTally failed{0, 0, 0, 2, fileOfRow(2), 0};
    failed.firstFailedWhy = QStringLiteral("磁盘空间不足");
    QCOMPARE(notices.seen.value(1), "fail: " + bulkTrashSummary(failed));
    QVERIFY(notices.seen.value(1).contains(QStringLiteral("，原因：磁盘空间不足")));
    const QList<TrashedFile> trashed = trashedFiles(disk.path() + "/data/Trash");
    QCOMPARE(trashed.size(), 1);
    QCOMPARE(trashed.first().originalPath, fileOfRow(1));
    QCOMPARE(folderEntries(disk.path() + "/data/Trash/info").size(), 1);
    QCOMPARE(controller->undoAction()->text(), undoStepText(1));
}

void TestBulkTrash::answeringNoMovesNothing()
{
    buildTable("Hmm");
    NoticeBoxes notices(QStringLiteral("否"));

    controller->trashUnlocked();
    // The question ran inside the call; a move would start from posted events.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    QVERIFY(!controller->isBusy());
    QCOMPARE(notices.seen.size(), 1);
    QVERIFY(notices.seen.first().startsWith("question: "));
    for (int row = 0; row < 3; ++row) {
        QVERIFY(!table->isRowHidden(row));
        QVERIFY(QFileInfo(fileOfRow(row)).isFile());
    }
    QVERIFY(!controller->canUndo());
}

// Every copy locked, or kept as its group's last: no question of moving
// none, and nothing to take back.
void TestBulkTrash::nothingUnlockedAsksNothing()
{
    buildTable("HLhHL");
    NoticeBoxes notices;

    controller->trashUnlocked();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    QVERIFY(!controller->isBusy());
    QCOMPARE(notices.seen,
             QStringList{QStringLiteral("information: 没有可移入回收站的未锁定文件")});
    for (int row = 0; row < files.size(); ++row) {
        QVERIFY(!table->isRowHidden(row));
        QVERIFY(QFileInfo(fileOfRow(row)).isFile());
    }
    QVERIFY(!controller->canUndo());
}

// "终止" while a file's move is held by the disk: the window answers at
// once and says it is stopping, the file on its way goes, and no file after
// it; what went is counted and can be taken back.
void TestBulkTrash::stopEndsAfterTheCurrentFile()
{
    if (runsUnderWine())
        QSKIP(noBinUnderWine());
    buildTable("H" + QString(60, 'm'));
    QStringList progress;
    connect(controller.get(), &ResultTrashController::progressTextChanged, controller.get(),
            [&progress](const QString &text) { progress << text; });
    const qint64 bytes = sizeOfRows({1, 2, 3, 4});
    NoticeBoxes notices;
    HeldBinMove held(fileOfRow(4));
    controller->trashUnlocked();
    QVERIFY(held.waitUntilHolding());

    controller->stop();
    QCOMPARE(progress.last(), QStringLiteral("正在停止…"));
    QVERIFY(loopAnswers(held));
    QVERIFY(controller->isBusy());
    held.release();
    QTRY_VERIFY_WITH_TIMEOUT(!controller->isBusy(), 30000);

    QVERIFY(!held.timedOut());
    QCOMPARE(held.pathsAfterRelease(), QStringList());
    int gone = 0;
    for (int row = 1; row < files.size(); ++row) {
        const bool moved = row <= 4;
        QCOMPARE(table->isRowHidden(row), moved);
        QCOMPARE(QFileInfo::exists(fileOfRow(row)), !moved);
        QCOMPARE(inBin(fileOfRow(row)), moved);
        gone += moved ? 1 : 0;
    }
    QCOMPARE(gone, 4);
    QCOMPARE(notices.seen.value(1), "success: " + bulkTrashSummary({4, bytes, 0, 0, {}, 56}));

    // What the stopped move sent comes back.
    runUndo();
    for (int row = 1; row <= 4; ++row) {
        QVERIFY(QFileInfo(fileOfRow(row)).isFile());
        QVERIFY(!table->isRowHidden(row));
    }
    QVERIFY(!controller->canUndo());
}

// "终止" while files come back: those not reached stay in the bin, and the
// next undo brings them.
void TestBulkTrash::stoppedUndoLeavesTheRestToTakeBack()
{
    if (runsUnderWine())
        QSKIP(noBinUnderWine());
    buildTable("H" + QString(20, 'm'));
    NoticeBoxes notices;
    runBulk();
    for (int row = 1; row < files.size(); ++row)
        QVERIFY(inBin(fileOfRow(row)));
    HeldBinMove held(fileOfRow(3), HeldBinMove::Kind::Restore);
    QStringList progress;
    const QMetaObject::Connection watch =
        connect(controller.get(), &ResultTrashController::progressTextChanged, controller.get(),
                [&progress](const QString &text) { progress << text; });
    QVERIFY(controller->canUndo());
    controller->undoLastTrash();
    QVERIFY(held.waitUntilHolding());
    // The two files before the held one have come back, and their reports
    // may still be on their way from the moving thread.
    QTRY_VERIFY_WITH_TIMEOUT(progress.contains(undoProgress(2, 20)), 30000);
    controller->stop();
    QCOMPARE(progress.last(), QStringLiteral("正在停止…"));
    QVERIFY(loopAnswers(held));
    held.release();
    QTRY_VERIFY_WITH_TIMEOUT(!controller->isBusy(), 30000);
    disconnect(watch);
    QCOMPARE(progress.first(), QStringLiteral("正在撤销…"));
    QCOMPARE(progress.at(1), undoProgress(1, 20));
    // The file that came back after the stop writes nothing over it.
    QCOMPARE(progress.last(), QStringLiteral("正在停止…"));
    QCOMPARE(held.pathsAfterRelease(), QStringList());

    for (int row = 1; row < files.size(); ++row) {
        const bool back = row <= 3;
        QCOMPARE(QFileInfo(fileOfRow(row)).isFile(), back);
        QCOMPARE(inBin(fileOfRow(row)), !back);
        QCOMPARE(table->isRowHidden(row), !back);
    }
    UndoTally tally;
    tally.restored = 3;
    tally.notReached = 17;
    QCOMPARE(notices.seen.last(), "information: " + undoSummary(tally));

    runUndo();
    for (int row = 1; row < files.size(); ++row) {
        QVERIFY(QFileInfo(fileOfRow(row)).isFile());
        QVERIFY(!inBin(fileOfRow(row)));
        QVERIFY(!table->isRowHidden(row));
    }
    QVERIFY(!controller->canUndo());
}

// As when the window closes during a move: it ends after the file in
// progress, says nothing, and leaves nothing to take back.
void TestBulkTrash::forgetDuringAMoveEndsItQuietly()
{
    if (runsUnderWine())
        QSKIP(noBinUnderWine());
    buildTable("H" + QString(20, 'm'));
    NoticeBoxes notices;
    HeldBinMove held(fileOfRow(1));
    controller->trashUnlocked();
    QVERIFY(held.waitUntilHolding());
    controller->forget();
    held.release();
    QTRY_VERIFY_WITH_TIMEOUT(!controller->isBusy(), 30000);

    QCOMPARE(notices.seen.size(), 1);
    QVERIFY(notices.seen.first().startsWith("question: "));
    QVERIFY(!controller->canUndo());
    int moved = 0;
    for (int row = 1; row < files.size(); ++row)
        moved += inBin(fileOfRow(row)) ? 1 : 0;
    QCOMPARE(moved, 1);
    QVERIFY(inBin(fileOfRow(1)));
    QVERIFY(QFileInfo(fileOfRow(2)).isFile());
    QCOMPARE(held.pathsAfterRelease(), QStringList());
}

// The program's end during a move (the window closed, "退出"): the move ends
// after the file in progress before the controller is gone, and no file
// after it moves, then or later.
void TestBulkTrash::endDuringAMoveWaitsForTheFileInProgress()
{
    if (runsUnderWine())
        QSKIP(noBinUnderWine());
    buildTable("H" + QString(20, 'm'));
    NoticeBoxes notices;
    HeldBinMove held(fileOfRow(2));
    controller->trashUnlocked();
    QVERIFY(held.waitUntilHolding());

    controller->forget();
    // As the window's end does; the disk lets the file go meanwhile.
    held.releaseLater(200);
    controller.reset();
    QVERIFY(endLeftBinJobs(QDeadlineTimer(0)));
    QTest::qWait(100);

    QVERIFY(!held.timedOut());
    QCOMPARE(held.pathsAfterRelease(), QStringList());
    for (int row = 1; row < files.size(); ++row) {
        QCOMPARE(inBin(fileOfRow(row)), row <= 2);
        QCOMPARE(QFileInfo(fileOfRow(row)).isFile(), row > 2);
    }
    QCOMPARE(notices.seen.size(), 1);
}

// A row's trash button and an undo wait for the disk beside the window's
// thread: the window answers while they are held, and says what it waits for.
void TestBulkTrash::rowMoveAndUndoLeaveTheWindowFree()
{
    if (runsUnderWine())
        QSKIP(noBinUnderWine());
    buildTable("Hmm");
    QStringList progress;
    connect(controller.get(), &ResultTrashController::progressTextChanged, controller.get(),
            [&progress](const QString &text) { progress << text; });
    NoticeBoxes notices;
    {
        HeldBinMove held(fileOfRow(1));
        controller->trashRow(1);
        QVERIFY(held.waitUntilHolding());
        QVERIFY(loopAnswers(held));
        QVERIFY(controller->isBusy());
        QCOMPARE(progress.last(), QStringLiteral("正在移入回收站…"));
        QVERIFY(!table->isRowHidden(1));
        held.release();
        QTRY_VERIFY_WITH_TIMEOUT(!controller->isBusy(), 30000);
        QVERIFY(!held.timedOut());
    }
    QVERIFY(table->isRowHidden(1));
    QVERIFY(inBin(fileOfRow(1)));
    QVERIFY(!QFileInfo::exists(fileOfRow(1)));

    HeldBinMove held(fileOfRow(1), HeldBinMove::Kind::Restore);
    QVERIFY(controller->canUndo());
    controller->undoLastTrash();
    QVERIFY(held.waitUntilHolding());
    QVERIFY(loopAnswers(held));
    QCOMPARE(progress.last(), QStringLiteral("正在撤销…"));
    held.release();
    QTRY_VERIFY_WITH_TIMEOUT(!controller->isBusy(), 30000);
    QVERIFY(!held.timedOut());
    QVERIFY(QFileInfo(fileOfRow(1)).isFile());
    QVERIFY(!inBin(fileOfRow(1)));
    QVERIFY(!table->isRowHidden(1));
    QVERIFY(notices.seen.isEmpty());
}

// Trash buttons pressed while the disk holds the move before them wait for
// their turn; "终止" drops those, and their rows are the user's again.
void TestBulkTrash::stopDropsPressesStillWaiting()
{
    if (runsUnderWine())
        QSKIP(noBinUnderWine());
    buildTable("Hmm");
    NoticeBoxes notices;
    HeldBinMove held(fileOfRow(1));
    controller->trashRow(1);
    QVERIFY(held.waitUntilHolding());
    controller->trashRow(2);
    controller->stop();
    held.release();
    QTRY_VERIFY_WITH_TIMEOUT(!controller->isBusy(), 30000);

    QVERIFY(inBin(fileOfRow(1)));
    QVERIFY(table->isRowHidden(1));
    QVERIFY(QFileInfo(fileOfRow(2)).isFile());
    QVERIFY(!table->isRowHidden(2));
    QCOMPARE(held.pathsAfterRelease(), QStringList());
    model->setLocked(2, true);
    QVERIFY(model->isLocked(2));
    QCOMPARE(controller->undoAction()->text(), undoStepText(1));
    QVERIFY(notices.seen.isEmpty());
}

// Each button press and each bulk move is one step; undo takes back the
// last, then the one before. A step back in full says so in the bar only.
void TestBulkTrash::undoTakesBackStepAfterStep()
{
    if (runsUnderWine())
        QSKIP(noBinUnderWine());
    buildTable("Hmmmm");
    QList<QByteArray> contents;
    for (const QString &file : std::as_const(files))
        contents << contentOf(file);
    const int binBefore = int(folderEntries(sandbox->trashInfo()).size());
    NoticeBoxes notices;
    trashRowNow(4);
    trashRowNow(3);
    runBulk();
    QCOMPARE(notices.seen.size(), 2);
    QAction *undo = controller->undoAction();
    const QList<QList<int>> steps = {{1, 2}, {3}, {4}};

    for (const QList<int> &step : steps) {
        QCOMPARE(undo->text(), undoStepText(int(step.size())));
        QVERIFY(undo->isEnabled());
        runUndo();
        for (int row = 1; row < files.size(); ++row) {
            const bool back = row <= step.last();
            QCOMPARE(!table->isRowHidden(row), back);
            QCOMPARE(inBin(fileOfRow(row)), !back);
            if (back)
                QCOMPARE(contentOf(fileOfRow(row)), contents.at(row));
        }
        QCOMPARE(controller->closingNote(), undoneInFullNote(int(step.size())));
    }

    QCOMPARE(notices.seen.size(), 2);
    QCOMPARE(folderEntries(sandbox->trashInfo()).size(), binBefore);
    QVERIFY(!controller->canUndo());
    QVERIFY(!undo->isEnabled());
    QCOMPARE(undo->text(), QStringLiteral("撤销上次移入回收站"));
}

// The oldest of more than a hundred steps is forgotten: its file stays in
// the bin, where the system's bin can still restore it.
void TestBulkTrash::undoKeepsAHundredSteps()
{
    if (runsUnderWine())
        QSKIP(noBinUnderWine());
    buildTable("H" + QString(101, 'm'));
    NoticeBoxes notices;
    // Pressed one after the other: each goes in its turn, a step of its own.
    for (int row = 1; row < files.size(); ++row)
        controller->trashRow(row);
    QTRY_VERIFY_WITH_TIMEOUT(!controller->isBusy(), 30000);

    int undone = 0;
    while (controller->canUndo()) {
        controller->undoLastTrash();
        QDeadlineTimer deadline(5000);
        while (controller->isBusy() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        QVERIFY(!controller->isBusy());
        ++undone;
    }

    QCOMPARE(undone, 100);
    QVERIFY(inBin(fileOfRow(1)));
    QVERIFY(table->isRowHidden(1));
    for (int row = 2; row < files.size(); ++row)
        QVERIFY(QFileInfo(fileOfRow(row)).isFile());
    QVERIFY(notices.seen.isEmpty());
}

// What stayed in the bin is the next step, before the steps beneath it.
void TestBulkTrash::undoNeverOverwritesATakenPlace()
{
    if (runsUnderWine())
        QSKIP(noBinUnderWine());
    buildTable("Hmmm");
    NoticeBoxes notices;
    trashRowNow(3);
    runBulk();
    const QString taken = fileOfRow(1);
    QVERIFY(writeFile(taken, "a new file in the old place"));

    runUndo();

    QCOMPARE(contentOf(taken), QByteArray("a new file in the old place"));
    QVERIFY(inBin(taken));
    QVERIFY(table->isRowHidden(1));
    QVERIFY(QFileInfo(fileOfRow(2)).isFile());
    QVERIFY(!table->isRowHidden(2));
    UndoTally tally;
    tally.restored = 1;
    tally.placeTaken = 1;
    QCOMPARE(notices.seen.last(), "information: " + undoSummary(tally));
    QCOMPARE(controller->undoAction()->text(), undoStepText(1));

    // Once the place is free again, taking back brings it, then the step before.
    QVERIFY(QFile::rename(taken, taken + ".moved"));
    runUndo();
    QCOMPARE(contentOf(taken), QByteArray("content of row 1"));
    QVERIFY(!table->isRowHidden(1));
    QVERIFY(inBin(fileOfRow(3)));
    runUndo();
    QVERIFY(QFileInfo(fileOfRow(3)).isFile());
    QVERIFY(!table->isRowHidden(3));
    QVERIFY(!controller->canUndo());
    QCOMPARE(notices.seen.size(), 3);
}

void TestBulkTrash::undoLeavesAFileWhoseRecordDiffers()
{
    if (runsUnderWine())
        QSKIP(noBinUnderWine());
    buildTable("Hm");
    NoticeBoxes notices;
    trashRowNow(1);
    const QString original = fileOfRow(1);
    QString nameInBin;
    for (const TrashedFile &file : trashedFiles(sandbox->dataHome() + "/Trash")) {
        if (file.originalPath == original)
            nameInBin = file.nameInBin;
    }
    QVERIFY(!nameInBin.isEmpty());
    const QString info = sandbox->trashInfo() + "/" + nameInBin + ".trashinfo";
    const QString elsewhere = original + ".elsewhere";
    const QByteArray record = "[Trash Info]\nPath=" + QUrl::toPercentEncoding(elsewhere, "/")
        + "\nDeletionDate=2026-01-01T00:00:00\n";
    QVERIFY(writeFile(info, record));

    runUndo();

    QVERIFY(!QFileInfo::exists(original));
    QVERIFY(!QFileInfo::exists(elsewhere));
    QVERIFY(QFileInfo(sandbox->trashFiles() + "/" + nameInBin).isFile());
    QCOMPARE(contentOf(info), record);
    QVERIFY(table->isRowHidden(1));
    UndoTally tally;
    tally.lost = 1;
    QCOMPARE(notices.seen.last(), "information: " + undoSummary(tally));
    QVERIFY(!controller->canUndo());
}

// Whichever bin holds it, a file whose folder is gone stays there, counted
// as not put back, and is the next step to take back once the folder is.
void TestBulkTrash::undoKeepsAFileWhoseFolderIsGone_data()
{
    QTest::addColumn<bool>("otherFileSystem");
    QTest::newRow("home bin") << false;
    QTest::newRow("bin at the top of another file system") << true;
}

void TestBulkTrash::undoKeepsAFileWhoseFolderIsGone()
{
    QFETCH(bool, otherFileSystem);
    if (runsUnderWine())
        QSKIP(noBinUnderWine());
    std::unique_ptr<ScratchMount> disk;
    QString folder = sandbox->makeFolder("gone-folder") + "/in";
    if (otherFileSystem) {
        disk = std::make_unique<ScratchMount>(sandbox->root() + "/gone-mount", "size=4m");
        if (!disk->isMounted())
            QSKIP("a tmpfs cannot be mounted here (needs root)");
        folder = disk->path() + "/in";
    }
    buildTable("Hm", folder);
    NoticeBoxes notices;
    trashRowNow(1);
    QVERIFY(table->isRowHidden(1));
    QVERIFY(QDir().rename(folder, folder + ".renamed"));

    runUndo();

    UndoTally tally;
    tally.failed = 1;
    QCOMPARE(notices.seen.last(), "information: " + undoSummary(tally));
    QVERIFY(table->isRowHidden(1));
    QCOMPARE(controller->undoAction()->text(), undoStepText(1));
    QVERIFY(QDir().rename(folder + ".renamed", folder));
    runUndo();
    QCOMPARE(contentOf(fileOfRow(1)), QByteArray("content of row 1"));
    QVERIFY(!table->isRowHidden(1));
    QVERIFY(!controller->canUndo());
}

// One bulk move over two file systems fills two bins (the home one and the
// one at the top of the other mount); its undo takes back from both, and a
// file whose place is taken meanwhile stays in its bin for the next undo.
void TestBulkTrash::undoOfAStepAcrossTwoFileSystems()
{
    const ScratchMount disk(sandbox->root() + "/two-mounts", "size=4m");
    if (!disk.isMounted())
        QSKIP("a tmpfs cannot be mounted here (needs root)");
    const QString home = sandbox->makeFolder("two-home");
    const QString other = disk.path() + "/other";
    QDir().mkpath(other);
    buildTableIn("Hmmm", {home, home, other, other});
    NoticeBoxes notices;
    runBulk();
    for (int row = 1; row < 4; ++row)
        QVERIFY(!QFileInfo::exists(fileOfRow(row)));
    const QStringList topTrashes =
        QDir(disk.path()).entryList({".Trash-*"}, QDir::Dirs | QDir::Hidden);
    QCOMPARE(topTrashes.size(), 1);
    QCOMPARE(trashedFiles(disk.path() + "/" + topTrashes.first()).size(), 2);
    QVERIFY(inBin(fileOfRow(1)));
    QVERIFY(writeFile(fileOfRow(3), "taken meanwhile"));

    runUndo();

    QCOMPARE(contentOf(fileOfRow(1)), QByteArray("content of row 1"));
    QCOMPARE(contentOf(fileOfRow(2)), QByteArray("content of row 2"));
    QCOMPARE(contentOf(fileOfRow(3)), QByteArray("taken meanwhile"));
    UndoTally tally;
    tally.restored = 2;
    tally.placeTaken = 1;
    QCOMPARE(notices.seen.last(), "information: " + undoSummary(tally));
    QVERIFY(QFile::remove(fileOfRow(3)));
    runUndo();
    QCOMPARE(contentOf(fileOfRow(3)), QByteArray("content of row 3"));
    QVERIFY(!table->isRowHidden(3));
    QVERIFY(!controller->canUndo());
}

// A row the running move has taken but not yet sent is the move's to send:
// its button then neither moves the file itself nor makes the move count it
// as changed.
void TestBulkTrash::buttonOfARowTheMoveHasTakenDoesNothing()
{
    if (runsUnderWine())
        QSKIP(noBinUnderWine());
    buildTable("H" + QString(5, 'm'));
    const qint64 bytes = sizeOfRows({1, 2, 3, 4, 5});
    NoticeBoxes notices;
    HeldBinMove held(fileOfRow(1));
    controller->trashUnlocked();
    QVERIFY(held.waitUntilHolding());
    controller->trashRow(1);
    controller->trashRow(3);
    held.release();
    QTRY_VERIFY_WITH_TIMEOUT(!controller->isBusy(), 30000);

    QCOMPARE(notices.seen,
             QStringList({notices.seen.value(0), "information: " + heldRowTrashText(),
                          "information: " + heldRowTrashText(),
                          "success: " + bulkTrashSummary({5, bytes, 0, 0, {}, 0})}));
    verifyMovedRows({1, 2, 3, 4, 5}, "H" + QString(5, 'm'));
    QCOMPARE(controller->undoAction()->text(), undoStepText(5));
    runUndo();
    QVERIFY(!controller->canUndo());
}

void TestBulkTrash::actionsFollowSearchAndRecord()
{
    if (runsUnderWine())
        QSKIP(noBinUnderWine());
    buildTable("Hmm");
    QAction *bulk = controller->bulkTrashAction();
    QAction *undo = controller->undoAction();
    QCOMPARE(bulk->text(), QStringLiteral("将所有未锁定的文件移入回收站"));
    QCOMPARE(undo->text(), QStringLiteral("撤销上次移入回收站"));
    QCOMPARE(undo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    QVERIFY(bulk->isEnabled());
    QVERIFY(!undo->isEnabled());
    QCOMPARE(undo->toolTip(), QStringLiteral("没有可撤销的操作"));
    QCOMPARE(undo->statusTip(), QStringLiteral("没有可撤销的操作"));

    NoticeBoxes notices;
    trashRowNow(1);
    QVERIFY(undo->isEnabled());
    QCOMPARE(undo->toolTip(), undoStepText(1));

    controller->setSearchActive(true);
    QVERIFY(!bulk->isEnabled());
    QVERIFY(!undo->isEnabled());
    controller->trashUnlocked();
    controller->undoLastTrash();
    QVERIFY(!controller->isBusy());
    QVERIFY(notices.seen.isEmpty());
    QVERIFY(QFileInfo(fileOfRow(2)).isFile());
    QVERIFY(!QFileInfo::exists(fileOfRow(1)));

    controller->setSearchActive(false);
    QVERIFY(undo->isEnabled());
    controller->forget();
    QVERIFY(!undo->isEnabled());
    QCOMPARE(undo->toolTip(), QStringLiteral("没有可撤销的操作"));
    QVERIFY(bulk->isEnabled());
}

QTEST_MAIN(TestBulkTrash)
#include "tst_bulktrash.moc"
