#include "fileentry.h"
#include "filesystemfixtures.h"
#include "modalanswerer.h"
#include "resultactions.h"
#include "resultsmodel.h"
#include "resultsview.h"
#include "searchedfile.h"
#include "testsandbox.h"
#include "trashnotices.h"
#include "winedrive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <memory>

// A row whose file lies where Windows' shell has no bin: the row's move is
// refused with the reason, and the row and its file stay. The bin's own
// refusal is tested in recyclebin/tst_shellbin.cpp.
class TestShellBinRow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rowOnDriveWithoutBinStays_data();
    void rowOnDriveWithoutBinStays();

private:
    std::unique_ptr<TestSandbox> sandbox;
};

void TestShellBinRow::initTestCase()
{
    sandbox = std::make_unique<TestSandbox>();
}

void TestShellBinRow::rowOnDriveWithoutBinStays_data()
{
    WineDrive::addRowsWithoutBin();
}

void TestShellBinRow::rowOnDriveWithoutBinStays()
{
    QFETCH(uint, type);
    QFETCH(QString, why);
    const QString folder =
        sandbox->makeFolder(QStringLiteral("drive-%1").arg(QTest::currentDataTag()));
    const FileOnWineDrive file(type, folder, QStringLiteral("副本.txt"), "stays");
    if (!file.skipReason().isEmpty())
        QSKIP(qPrintable(file.skipReason()));
    QVERIFY2(file.failure().isEmpty(), qPrintable(file.failure()));
    const QString path = file.path();

    // The row's move looks at the file as the search saw it. wine's mapped
    // network drive has been seen, on a loaded machine, to answer a second
    // look at a file just written otherwise than the first; the row is made
    // from a look that a fresh one agrees with.
    DupEntry entry = entryOfFile(path, false);
    QDeadlineTimer settled(10000);
    while (!isStillAsSearched(entry) && !settled.hasExpired()) {
        QTest::qWait(100);
        entry = entryOfFile(path, false);
    }
    if (!isStillAsSearched(entry))
        QSKIP("wine's mapped drive gives this file no settled status");
    ResultsView table;
    table.resultsModel()->insertEntries(0, {entry});
    ModalAnswerer notices;
    const RowTrashResult result = trashResultRow(*table.resultsModel(), 0);
    QCOMPARE(result.outcome, RowTrashOutcome::Failed);
    QCOMPARE(notices.seenTexts(),
             QStringList({QStringLiteral("移入回收站失败：") + QDir::toNativeSeparators(path) + "（"
                          + why + "）"}));
    QVERIFY(!table.isRowHidden(0));
    QFile kept(folder + "/副本.txt");
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("stays"));
}

QTEST_MAIN(TestShellBinRow)
#include "tst_shellbinrow.moc"
