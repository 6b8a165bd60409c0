#include "filesystemfixtures.h"
#include "recyclebin.h"
#include "shellbinrecord.h"
#include "systemreason.h"
#include "systemreason_win.h"
#include "testsandbox.h"
#include "winedrive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtEndian>
#include <QtTest>

#include <memory>
#include <optional>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#include <winioctl.h>
#endif

// Windows' shell bin: its $I records read the same on every platform; the
// taking back and the drives without a bin only on Windows, where the test
// writes the bin's $R/$I pairs itself, as wine's shell moves no file there.
class TestShellBin : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs these slots by name: a slot ending in _data fills the table, and the slot
    // without the ending runs once for each row. Renaming one of a pair without the other cuts the
    // test off from its rows.
    void initTestCase();
    void cleanupTestCase();
    void recordsRead_data();
    void recordsRead();
    void damagedRecordsReadAsNone_data();
    void damagedRecordsReadAsNone();
    void recordBesideTheFile_data();
    void recordBesideTheFile();
    void pathsComparedAsWindowsDoes_data();
    void pathsComparedAsWindowsDoes();
    void longPathsTakeTheLongForm_data();
    void longPathsTakeTheLongForm();
    void restorePutsBackAndDropsRecord_data();
    void restorePutsBackAndDropsRecord();
    void restoreRefuses_data();
    void restoreRefuses();
    void driveWithoutBinIsRefusedFirst_data();
    void driveWithoutBinIsRefusedFirst();
    void shellFailuresReadAsTheirReason_data();
    void shellFailuresReadAsTheirReason();

private:
    // Made in initTestCase. Tests that touch the disk ask it for a folder named after the current
    // row, so rows do not meet each other's files.
    std::unique_ptr<TestSandbox> sandbox;
    QString binFolder; // a SID's folder of C:'s bin, this run's own
};

namespace {

// Size and time put into every record that gives none of its own. recordsRead expects them back
// unchanged, so both must stay different from the 5 and 1 of the row written by hand.
const qint64 someSize = 1234;
const qint64 someTime = Q_INT64_C(133486080000000000); // 2024-01-01 00:00 UTC

// Appends the value as eight bytes, lowest first, whatever the byte order of the machine: 1234 is
// 0x4D2 and becomes D2 04 followed by six zero bytes.
void appendNumber(QByteArray *out, qint64 value)
{
    char bytes[8];
    qToLittleEndian(value, bytes);
    out->append(bytes, 8);
}

// A record as the shell writes it, from the layout alone.
QByteArray recordBytes(qint64 version, const QString &path, qint64 size = someSize,
                       qint64 time = someTime)
{
    QByteArray out;
    // Three numbers of eight bytes make a header of 24 bytes in both versions. The damaged rows
    // cut and patch at offsets counted from that 24, so a change of order or width here moves them
    // all.
    appendNumber(&out, version);
    appendNumber(&out, size);
    appendNumber(&out, time);
    QString units = path;
    if (version == 1) {
        // Version 1 has a fixed field of 260 units, 520 bytes, filled up with NULs, so the whole
        // record is 544 bytes. The last argument cuts a longer path to 260, and a path of exactly
        // 260 leaves no room for a NUL; one of the damaged rows relies on that.
        units = units.leftJustified(260, QChar(0), true);
    } else {
        char count[4];
        // The count is in UTF-16 units and includes the closing NUL: "C:\a" has 4 units and is
        // stored as 5. An emoji counts as two, since QString's size counts surrogates singly.
        qToLittleEndian(quint32(path.size() + 1), count);
        out.append(count, 4);
        units.append(QChar(0));
    }
    for (const QChar unit : std::as_const(units)) {
        char bytes[2];
        // Each unit is written as two bytes, low byte first, so a surrogate pair goes out as its
        // two halves in order and needs no special case.
        qToLittleEndian(quint16(unit.unicode()), bytes);
        out.append(bytes, 2);
    }
    return out;
}

const QString longPath =
    QStringLiteral("C:\\") + QStringLiteral("长路径\\").repeated(60) + QStringLiteral("文件.txt");

} // namespace

void TestShellBin::initTestCase()
{
    // Made outside the Windows branch because the test of drives without a bin asks for a folder
    // on every platform.
    sandbox = std::make_unique<TestSandbox>();
#ifdef Q_OS_WIN
    // A SID no account has: only this run's files lie there.
    binFolder = QStringLiteral("C:/$Recycle.Bin/S-1-5-21-%1-1001")
                    .arg(QRandomGenerator::global()->generate());
    // The restore tests write their pairs straight into this folder, so it has to exist before the
    // first of them runs.
    QVERIFY(QDir().mkpath(binFolder));
#endif
}

void TestShellBin::cleanupTestCase()
{
    // binFolder is set only on Windows. The guard matters: a QDir made from an empty path means
    // the working directory, and removeRecursively would then delete that.
    if (!binFolder.isEmpty())
        QDir(binFolder).removeRecursively();
}

void TestShellBin::recordsRead_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qint64>("version");
    QTest::addColumn<QString>("path");
    // Written out by hand: version 2, 5 bytes, time 1, "C:\a" with its NUL.
    QTest::newRow("version 2, byte by byte") << QByteArray::fromHex("0200000000000000"
                                                                    "0500000000000000"
                                                                    "0100000000000000"
                                                                    "05000000"
                                                                    "43003a005c0061000000")
                                             << qint64(2) << QStringLiteral("C:\\a");
    QTest::newRow("version 1") << recordBytes(1, "C:\\data\\a.txt") << qint64(1)
                               << QStringLiteral("C:\\data\\a.txt");
    // The longest path version 1 can hold: 3 units for "C:\" and 256 for the name make 259, which
    // leaves the last of the 260 for the NUL.
    QTest::newRow("version 1, 259 units")
        << recordBytes(1, "C:\\" + QString(256, 'x')) << qint64(1) << "C:\\" + QString(256, 'x');
    QTest::newRow("version 2") << recordBytes(2, "D:\\报告\\a.txt") << qint64(2)
                               << QStringLiteral("D:\\报告\\a.txt");
    QTest::newRow("Chinese") << recordBytes(1, "C:\\数据\\报告 2027.txt") << qint64(1)
                             << QStringLiteral("C:\\数据\\报告 2027.txt");
    // Characters outside the basic plane take two units each, so a count or a conversion working
    // in whole characters would cut this path short.
    QTest::newRow("emoji") << recordBytes(2, "C:\\😀\\照片😀.jpg") << qint64(2)
                           << QStringLiteral("C:\\😀\\照片😀.jpg");
    QTest::newRow("over 260 characters") << recordBytes(2, longPath) << qint64(2) << longPath;
    QTest::newRow("share") << recordBytes(2, "\\\\server\\share\\a.txt") << qint64(2)
                           << QStringLiteral("\\\\server\\share\\a.txt");
    // The path field has its fixed end at byte 544, and the 16 bytes after it must neither spoil
    // the record nor leak into the path.
    QTest::newRow("version 1 with bytes after it") << recordBytes(1, "C:\\a.txt")
            + QByteArray(16, 'x') << qint64(1) << QStringLiteral("C:\\a.txt");
}

void TestShellBin::recordsRead()
{
    QFETCH(QByteArray, content);
    QFETCH(qint64, version);
    QFETCH(QString, path);

    const std::optional<ShellBinRecord> record = parseShellBinRecord(content);

    // QVERIFY returns from the function when it fails, so the lines below never reach into an
    // empty optional.
    QVERIFY(record);
    QCOMPARE(record->version, version);
    QCOMPARE(record->originalPath, path);
    // The row written by hand carries its own size and time and is picked out by its tag. Changing
    // the tag in the table without changing it here sends the row to the other branch, where it
    // fails.
    if (QTest::currentDataTag() == QLatin1String("version 2, byte by byte")) {
        QCOMPARE(record->size, qint64(5));
        QCOMPARE(record->deletedAt, qint64(1));
    } else {
        QCOMPARE(record->size, someSize);
        QCOMPARE(record->deletedAt, someTime);
    }
}

void TestShellBin::damagedRecordsReadAsNone_data()
{
    QTest::addColumn<QByteArray>("content");
    // The path has 13 units. The version 2 record is therefore 24 + 4 + 14 * 2 = 56 bytes, the
    // version 1 record 544.
    const QByteArray one = recordBytes(1, "C:\\data\\a.txt");
    const QByteArray two = recordBytes(2, "C:\\data\\a.txt");
    QTest::newRow("empty") << QByteArray();
    // 20 bytes end in the middle of the time, the third number of the header.
    QTest::newRow("header cut short") << two.left(20);
    // 26 bytes hold the full header but only half of the four-byte count.
    QTest::newRow("version 2 without its count") << two.left(26);
    // Two units are gone, the last letter and the NUL, while the count still promises 14.
    QTest::newRow("version 2 path cut short") << two.left(two.size() - 4);
    // 200 of the 260 units are left. The path and its NUL lie well within them, so what has to be
    // refused is the short field, not an unfinished path.
    QTest::newRow("version 1 path cut short") << one.left(24 + 2 * 200);
    // Only the lowest byte of the version is set, which gives 3; the rest is a sound version 2
    // record, so the version alone must cause the refusal.
    QTest::newRow("version 3") << QByteArray(8, '\0').replace(0, 1, "\x03") + two.mid(8);
    QTest::newRow("version 0") << QByteArray(8, '\0') + two.mid(8);
    QTest::newRow("version 1 without NUL") << recordBytes(1, QString(260, 'x'));
    QByteArray wrongCount = two;
    // The count sits at byte 24. 40 units would need 28 + 80 = 108 bytes, and the record has 56.
    qToLittleEndian(quint32(40), wrongCount.data() + 24);
    QTest::newRow("count past the end") << wrongCount;
    QByteArray earlyNul = two;
    // Byte 34 is the low half of the fourth unit, the "d" of "data". Its high half is zero
    // already, so the unit becomes NUL and the text ends long before the 14 units counted.
    earlyNul[24 + 4 + 2 * 3] = 0;
    QTest::newRow("NUL before the count ends") << earlyNul;
    QByteArray noNul = two;
    // The low byte of the last unit: the closing NUL turns into an "x" while length and count
    // still agree.
    noNul[noNul.size() - 2] = 'x';
    QTest::newRow("version 2 without NUL") << noNul;
    QByteArray zero = two.left(24);
    zero.append(QByteArray(4, '\0'));
    // The count includes the NUL, so even an empty path would be stored as 1, as in the next row;
    // 0 cannot describe a path.
    QTest::newRow("count 0") << zero;
    QTest::newRow("no path") << recordBytes(2, QString());
    QTest::newRow("version 1, no path") << recordBytes(1, QString());
}

void TestShellBin::damagedRecordsReadAsNone()
{
    QFETCH(QByteArray, content);
    QVERIFY(!parseShellBinRecord(content));
}

void TestShellBin::recordBesideTheFile_data()
{
    QTest::addColumn<QString>("pathInBin");
    QTest::addColumn<QString>("record");
    // Only the R after the dollar sign changes; folder, random part and extension carry over to
    // the record's name.
    QTest::newRow("forward slashes") << "C:/$Recycle.Bin/S-1-5-21-1-1001/$RAB12CD.txt"
                                     << "C:/$Recycle.Bin/S-1-5-21-1-1001/$IAB12CD.txt";
    QTest::newRow("backslashes") << "D:\\$Recycle.Bin\\S-1\\$R0Q9Z1X"
                                 << "D:\\$Recycle.Bin\\S-1\\$I0Q9Z1X";
    // The R is recognised in either case, but the answer has a capital I, and the rest of the name
    // keeps its case.
    QTest::newRow("lower case") << "C:/$Recycle.Bin/S-1/$rab.txt"
                                << "C:/$Recycle.Bin/S-1/$Iab.txt";
    // The last part of the path decides. A folder that looks like a bin entry does not make the
    // file inside it one, and the answer is then an empty path.
    QTest::newRow("$R only in the folder") << "C:/$Recycle.Bin/$R1/a.txt" << QString();
    QTest::newRow("not a bin file") << "C:/data/a.txt" << QString();
}

void TestShellBin::recordBesideTheFile()
{
    QFETCH(QString, pathInBin);
    QFETCH(QString, record);
    QCOMPARE(shellBinRecordPath(pathInBin), record);
}

void TestShellBin::pathsComparedAsWindowsDoes_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("separators") << "C:\\data\\a.txt"
                                << "C:/data/a.txt" << true;
    QTest::newRow("case") << "C:\\Data\\A.TXT"
                          << "c:/data/a.txt" << true;
    // Case has to be folded beyond ASCII: Ä and ä are the same name here.
    QTest::newRow("Chinese and case") << "C:\\数据\\Ä.txt"
                                      << "c:/数据/ä.TXT" << true;
    QTest::newRow("long form") << "\\\\?\\C:\\data\\a.txt"
                               << "C:/data/a.txt" << true;
    // In the long form of a share, "\\?\UNC\" takes the place of the two leading separators, so
    // dropping "\\?\" alone would not make these equal.
    QTest::newRow("long form of a share") << "\\\\?\\UNC\\server\\share\\a.txt"
                                          << "//server/share/a.txt" << true;
    QTest::newRow("other file") << "C:\\data\\a.txt"
                                << "C:/data/b.txt" << false;
    QTest::newRow("other drive") << "C:\\data\\a.txt"
                                 << "D:/data/a.txt" << false;
    QTest::newRow("other folder") << "C:\\data\\x\\a.txt"
                                  << "C:/data/a.txt" << false;
    QTest::newRow("a longer name") << "C:\\data\\a.txt"
                                   << "C:/data/a.txt.bak" << false;
    // The two emoji share their first surrogate and differ only in the second, so the comparison
    // must look at both halves.
    QTest::newRow("emoji") << "C:\\😀\\a.txt"
                           << "C:/😁/a.txt" << false;
}

void TestShellBin::pathsComparedAsWindowsDoes()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(sameWindowsPath(a, b), same);
    // Asked both ways round, since rows such as the long form and the longer name put the odd path
    // on one side only.
    QCOMPARE(sameWindowsPath(b, a), same);
}

void TestShellBin::longPathsTakeTheLongForm_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("form");
    // A short path gets no prefix, yet its separators still turn into backslashes.
    QTest::newRow("short") << "C:/data/a.txt"
                           << "C:\\data\\a.txt";
    // 70 times 4 units is 280, past the limit before any drive or share is put in front.
    const QString deep = QStringLiteral("/长路径").repeated(70);
    QTest::newRow("over 260 characters")
        << "C:" + deep << "\\\\?\\C:" + QString(deep).replace('/', '\\');
    QTest::newRow("share over 260 characters") << "//server/share"
            + deep << "\\\\?\\UNC\\server\\share" + QString(deep).replace('/', '\\');
    // A path that has the prefix already must come back as it is, not with a second one.
    QTest::newRow("already in the long form") << "\\\\?\\C:" + QString(deep).replace('/', '\\')
                                              << "\\\\?\\C:" + QString(deep).replace('/', '\\');
}

void TestShellBin::longPathsTakeTheLongForm()
{
    QFETCH(QString, path);
    QFETCH(QString, form);
    QCOMPARE(extendedLengthPath(path), form);
}

void TestShellBin::restorePutsBackAndDropsRecord_data()
{
    QTest::addColumn<qint64>("version");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("depth"); // folders of 10 characters below the case's folder
    QTest::addColumn<bool>("recordOtherwiseWritten");
    QTest::newRow("version 1") << qint64(1) << "report.txt" << 0 << false;
    QTest::newRow("version 2") << qint64(2) << "report.txt" << 0 << false;
    QTest::newRow("version 1, Chinese") << qint64(1) << "报告 2027.txt" << 0 << false;
    QTest::newRow("version 2, Chinese") << qint64(2) << "报告 2027.txt" << 0 << false;
    QTest::newRow("version 1, emoji") << qint64(1) << "照片😀.jpg" << 0 << false;
    QTest::newRow("version 2, emoji") << qint64(2) << "照片😀.jpg" << 0 << false;
    // 30 folders of 11 units, slash included, add 330 to the path. Version 2 only, because the
    // version 1 field would cut such a path.
    QTest::newRow("version 2, over 260 characters") << qint64(2) << "深处的文件.txt" << 30 << false;
    // The shell's record may differ in case and separators.
    QTest::newRow("record in other case") << qint64(2) << "Report.TXT" << 0 << true;
}

void TestShellBin::restorePutsBackAndDropsRecord()
{
#ifndef Q_OS_WIN
    QSKIP("takes back from Windows' shell bin");
#else
    QFETCH(qint64, version);
    QFETCH(QString, name);
    QFETCH(int, depth);
    QFETCH(bool, recordOtherwiseWritten);
    QString folder = sandbox->makeFolder(QStringLiteral("back-%1").arg(QTest::currentDataTag()));
    folder += QStringLiteral("/0123456789").repeated(depth);
    QVERIFY(QDir().mkpath(folder));
    const QString original = folder + "/" + name;
    if (depth > 0)
        QVERIFY(original.size() > 260);
    // Every row shares binFolder, so a random token in base 36 keeps the names apart. The same
    // token and extension must go into both names, or the record would not be found beside its
    // file.
    const QString token = QString::number(QRandomGenerator::global()->generate(), 36);
    const QString extension = "." + QFileInfo(name).suffix();
    const QString inBin = binFolder + "/$R" + token + extension;
    const QString record = binFolder + "/$I" + token + extension;
    QVERIFY(writeFile(inBin, "the copy in the bin"));
    // The record holds backslashes as a rule. For the row in other case, a path ending in
    // "\Report.TXT" is recorded as "/REPORT.TXT" and must still count as the same file.
    QString recorded = QDir::toNativeSeparators(original);
    if (recordOtherwiseWritten)
        recorded = recorded.toUpper().replace('\\', '/');
    QVERIFY(writeFile(record, recordBytes(version, recorded)));
    const BinnedFile binned{original, inBin, QFileInfo(folder).canonicalFilePath()};

    QCOMPARE(restoreFromRecycleBin(binned), RestoreOutcome::Restored);

    QFile back(original);
    QVERIFY(back.open(QIODevice::ReadOnly));
    QCOMPARE(back.readAll(), QByteArray("the copy in the bin"));
    QVERIFY(!QFileInfo::exists(inBin));
    QVERIFY(!QFileInfo::exists(record));
#endif
}

void TestShellBin::restoreRefuses_data()
{
    // The words in this column are keys that restoreRefuses compares letter for letter. One that
    // matches no branch there leaves the pair intact, and the restore would then meet nothing to
    // refuse.
    QTest::addColumn<QString>("change");
    QTest::addColumn<RestoreOutcome>("outcome");
    QTest::newRow("place taken") << "taken" << RestoreOutcome::PlaceTaken;
    QTest::newRow("folder taken by a folder") << "taken by folder" << RestoreOutcome::PlaceTaken;
    QTest::newRow("folder gone") << "folder gone" << RestoreOutcome::Failed;
    QTest::newRow("folder replaced by a file") << "folder file" << RestoreOutcome::Failed;
    QTest::newRow("folder replaced by a junction") << "junction" << RestoreOutcome::Failed;
    QTest::newRow("record names another path") << "other path" << RestoreOutcome::RecordMismatch;
    QTest::newRow("record names another drive") << "other drive" << RestoreOutcome::RecordMismatch;
    // A missing, unreadable or differing record all give the same outcome: without a record that
    // names the original path, nothing is moved.
    QTest::newRow("record gone") << "no record" << RestoreOutcome::RecordMismatch;
    QTest::newRow("record cut short") << "short record" << RestoreOutcome::RecordMismatch;
    QTest::newRow("record damaged") << "damaged record" << RestoreOutcome::RecordMismatch;
    QTest::newRow("no longer in the bin") << "not in bin" << RestoreOutcome::NotInBin;
    QTest::newRow("a folder in the bin") << "folder in bin" << RestoreOutcome::NotInBin;
}

#ifdef Q_OS_WIN
namespace {

// A junction at link to the folder target, as mklink /J makes it; false
// where the file system makes none.
bool makeJunction(const QString &link, const QString &target)
{
    if (!QDir().mkdir(link))
        return false;
    // Backup semantics are what lets CreateFileW open a folder at all, and the reparse flag opens
    // the link itself instead of following it.
    const HANDLE handle = CreateFileW(
        reinterpret_cast<const wchar_t *>(link.utf16()), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const QString substitute = "\\??\\" + QDir::toNativeSeparators(target);
    const QString print = QDir::toNativeSeparators(target);
    const USHORT substituteBytes = USHORT(substitute.size() * 2);
    const USHORT printBytes = USHORT(print.size() * 2);
    // The mount point form of a reparse buffer: tag, lengths, two names.
    QByteArray buffer(8 + 8 + substituteBytes + 2 + printBytes + 2, '\0');
    auto put16 = [&](int at, USHORT value) { qToLittleEndian(value, buffer.data() + at); };
    // Tag, data length and a reserved field fill the first 8 bytes, offsets and lengths of the
    // names the next 8. Offsets count from byte 16, and lengths leave out the NULs, which the
    // zero-filled buffer supplies. For the target "C:\t" the substitute takes 16 bytes and the
    // print name 8: the buffer has 44 bytes, the data length is 36 and the print name starts at
    // offset 18.
    qToLittleEndian(quint32(IO_REPARSE_TAG_MOUNT_POINT), buffer.data());
    put16(4, USHORT(buffer.size() - 8));
    put16(8, 0);
    put16(10, substituteBytes);
    put16(12, USHORT(substituteBytes + 2));
    put16(14, printBytes);
    memcpy(buffer.data() + 16, substitute.utf16(), substituteBytes);
    memcpy(buffer.data() + 16 + substituteBytes + 2, print.utf16(), printBytes);
    DWORD returned = 0;
    const bool made = DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, buffer.data(),
                                      DWORD(buffer.size()), nullptr, 0, &returned, nullptr);
    // The handle was opened without sharing, so it must be closed before the restore looks at the
    // folder.
    CloseHandle(handle);
    // Success of the call is not enough; the folder must also show the reparse attribute, or the
    // junction row would run against a plain folder.
    return made
        && (GetFileAttributesW(reinterpret_cast<const wchar_t *>(link.utf16()))
            & FILE_ATTRIBUTE_REPARSE_POINT);
}

} // namespace
#endif

// Starts from a pair that could be restored, then breaks what the row names. Besides the outcome
// it checks that the refusal moved, changed and deleted nothing.
void TestShellBin::restoreRefuses()
{
#ifndef Q_OS_WIN
    QSKIP("takes back from Windows' shell bin");
#else
    QFETCH(QString, change);
    QFETCH(RestoreOutcome, outcome);
    const QString folder =
        sandbox->makeFolder(QStringLiteral("refused-%1").arg(QTest::currentDataTag()));
    const QString original = folder + "/报告.txt";
    const QString token = QString::number(QRandomGenerator::global()->generate(), 36);
    const QString inBin = binFolder + "/$R" + token + ".txt";
    const QString record = binFolder + "/$I" + token + ".txt";
    QVERIFY(writeFile(inBin, "in the bin"));
    QByteArray recordContent = recordBytes(2, QDir::toNativeSeparators(original));
    // Taken before the changes below, as it records the folder the file was deleted from. Later it
    // would be empty for a folder that is gone, or could describe whatever has replaced it.
    const BinnedFile binned{original, inBin, QFileInfo(folder).canonicalFilePath()};

    if (change == "taken") {
        QVERIFY(writeFile(original, "taken"));
    } else if (change == "taken by folder") {
        QVERIFY(QDir().mkdir(original));
    } else if (change == "folder gone") {
        QVERIFY(QDir(folder).removeRecursively());
    } else if (change == "folder file") {
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(writeFile(folder, "a file"));
    } else if (change == "junction") {
        const QString elsewhere = sandbox->makeFolder("junction-target");
        // The folder has to go first, since makeJunction creates its own and fails where something
        // already stands.
        QVERIFY(QDir(folder).removeRecursively());
        if (!makeJunction(folder, elsewhere))
            QSKIP("this file system makes no junctions (wine's does not)");
    } else if (change == "other path") {
        recordContent = recordBytes(2, QDir::toNativeSeparators(folder + "/别的.txt"));
    } else if (change == "other drive") {
        recordContent = recordBytes(2, "D" + QDir::toNativeSeparators(original).mid(1));
    } else if (change == "short record") {
        // Six bytes are the last two letters and the NUL, so the count points past the end.
        recordContent.chop(6);
    } else if (change == "damaged record") {
        // Turns version 2 into 7, which no reader knows; path and count stay whole.
        recordContent[0] = 7;
    } else if (change == "not in bin") {
        QVERIFY(QFile::remove(inBin));
    } else if (change == "folder in bin") {
        QVERIFY(QFile::remove(inBin));
        QVERIFY(QDir().mkdir(inBin));
    }
    // Written only now, so that the record on disk carries the change made above. The row without
    // a record has no branch in the chain and differs only here.
    if (change != "no record")
        QVERIFY(writeFile(record, recordContent));
    const QByteArray recordBefore = recordContent;

    QCOMPARE(restoreFromRecycleBin(binned), outcome);

    // What was in the bin stays there with its record, and nothing comes
    // to the place it left.
    if (change != "not in bin" && change != "folder in bin") {
        QFile left(inBin);
        QVERIFY(left.open(QIODevice::ReadOnly));
        QCOMPARE(left.readAll(), QByteArray("in the bin"));
    }
    // Holds for the rows whose $R file is missing or a folder as well: a record is not tidied away
    // when its file cannot be restored.
    if (change != "no record") {
        QFile kept(record);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), recordBefore);
    }
    QFile there(original);
    if (change == "taken") {
        QVERIFY(there.open(QIODevice::ReadOnly));
        QCOMPARE(there.readAll(), QByteArray("taken"));
    } else if (change == "taken by folder") {
        QVERIFY(QFileInfo(original).isDir());
    } else {
        // For the junction row this path leads through the link, so it also shows that nothing
        // landed in the target folder.
        QVERIFY(!QFileInfo::exists(original));
    }
#endif
}

void TestShellBin::driveWithoutBinIsRefusedFirst_data()
{
    WineDrive::addRowsWithoutBin();
}

// A drive whose files the shell would delete for good is refused before the
// shell is asked, and the notice says why.
void TestShellBin::driveWithoutBinIsRefusedFirst()
{
    QFETCH(uint, type);
    QFETCH(QString, why);
    const QString folder =
        sandbox->makeFolder(QStringLiteral("drive-%1").arg(QTest::currentDataTag()));
    // Stays alive to the end of the function, as the path used below comes from it. Skip reason
    // and failure are kept apart: a machine that cannot offer such a drive skips the row, a setup
    // that went wrong fails it.
    const FileOnWineDrive file(type, folder, QStringLiteral("副本.txt"), "stays");
    if (!file.skipReason().isEmpty())
        QSKIP(qPrintable(file.skipReason()));
    QVERIFY2(file.failure().isEmpty(), qPrintable(file.failure()));
    const QString path = file.path();

    QString whyNot;
    QVERIFY(!moveToRecycleBin(path, nullptr, &whyNot));
    QCOMPARE(whyNot, why);
    // Looked up through the sandbox folder and not through the path given to the call, so the file
    // itself is seen to have stayed.
    QVERIFY(QFileInfo(folder + "/副本.txt").isFile());
}

void TestShellBin::shellFailuresReadAsTheirReason_data()
{
    // Held as qint64 so the table has the same columns on platforms without the Windows types; the
    // test narrows it to long again.
    QTest::addColumn<qint64>("result");
    QTest::addColumn<QString>("why");
#ifdef Q_OS_WIN
    QTest::newRow("access denied") << qint64(E_ACCESSDENIED) << QStringLiteral("没有权限");
    QTest::newRow("a Windows error")
        << qint64(HRESULT_FROM_WIN32(ERROR_DISK_FULL)) << QStringLiteral("磁盘空间不足");
    QTest::newRow("name too long") << qint64(HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE))
                                   << QStringLiteral("文件名或路径过长");
    // A code with the customer bit set: no system has words for it.
    QTest::newRow("unknown") << qint64(qint32(0xA0FF1234u))
                             << QStringLiteral("错误代码 0xa0ff1234");
#else
    // The values of this row are never read, because the test skips before it fetches them.
    QTest::newRow("Windows only") << qint64(0) << QString();
#endif
}

void TestShellBin::shellFailuresReadAsTheirReason()
{
#ifndef Q_OS_WIN
    QSKIP("the shell's codes are Windows'");
#else
    QFETCH(qint64, result);
    QFETCH(QString, why);
    QCOMPARE(hresultReasonText(long(result)), why);
#endif
}

// Runs on a QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestShellBin)
#include "tst_shellbin.moc"
