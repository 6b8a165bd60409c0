#include "fileentry.h"
#include "filesystemfixtures.h"
#include "modalanswerer.h"
#include "resultactions.h"
#include "trashnotices.h"
#include "resultsmodel.h"
#include "resultsview.h"
#include "searchedfile.h"
#include "testsandbox.h"
#include "winedrive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <memory>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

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
#ifndef Q_OS_WIN
    QSKIP("the drive types of Windows");
#else
    QFETCH(uint, type);
    QFETCH(QString, why);
    if (!runsUnderWine())
        QSKIP("maps a drive through wine's mount manager");
    const QString folder =
        sandbox->makeFolder(QStringLiteral("drive-%1").arg(QTest::currentDataTag()));
    const WineDrive drive(type, folder);
    if (!drive.isMapped())
        QSKIP("wine's mount manager took no new drive");
    const std::wstring root = QDir::toNativeSeparators(drive.root()).toStdWString();
    QCOMPARE(GetDriveTypeW(root.c_str()), UINT(type));
    const QString path = drive.root() + "副本.txt";
    QVERIFY(writeFile(path, "stays"));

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
#endif
}

QTEST_MAIN(TestShellBinRow)
#include "tst_shellbinrow.moc"
