// "导出结果…" through the window: the path cell's menu, the save dialog, the
// file written and the notices, for a write that goes and one that fails.
#include "filesizelimit.h"
#include "filesystemfixtures.h"
#include "mainwindow.h"
#include "menuwalk.h"
#include "modalanswerer.h"
#include "searchsettings.h"
#include "searchclock.h"
#include "testsandbox.h"
#include "windowdriver.h"
#include "resultsview.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QtTest>

#include <memory>

namespace {

// Saves as name in folder, with the type named by filter; every other box
// gets its first button.
void saveAs(ModalAnswerer &answerer, const QString &folder, const QString &name,
            const QString &filter)
{
    // The handler runs after saveAs has returned, when a box opens, so it captures its values by
    // copy.
    answerer.setHandler([=](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog) {
            ModalAnswerer::dismiss(modal);
            return;
        }
        // Filter and folder come before the name, since a change of filter in a save dialog can
        // rewrite the suffix of a name already entered.
        dialog->selectNameFilter(filter);
        dialog->setDirectory(folder);
        if (auto *nameEdit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            nameEdit->setText(name);
        // The call is virtual, so QFileDialog's own handling of the name still runs.
        static_cast<QDialog *>(dialog)->accept(); // QFileDialog hides its override
    });
}

} // namespace

// The tests share one path: search a folder, install the save handler with saveAs, then let
// pickExport open the menu by keyboard. The handler must be in place before the menu entry is
// picked, because the save dialog opens from there. Two boxes are then expected, the dialog and
// the closing notice, and the file on disk is checked after the second.
class TestWindowExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void exportsTheShownRows_data();
    void exportsTheShownRows();
    void failedWriteSaysSo();
    void byNameOffersNoSpace();

private:
    // A finished search of three pairs with the second row's file in the bin.
    void searchIn(MainWindow &window, WindowDriver &driver, const QString &folder);
    void searchAndTrashOne(MainWindow &window, WindowDriver &driver);
    void pickExport(WindowDriver &driver);

    std::unique_ptr<TestSandbox> sandbox;
};

void TestWindowExport::initTestCase()
{
    sandbox = std::make_unique<TestSandbox>();
    SearchClock::setOffsetMsecs(10000);
}

void TestWindowExport::cleanupTestCase()
{
    // The offset is set through a static call and outlives the windows, so it is put back here.
    SearchClock::setOffsetMsecs(0);
}

void TestWindowExport::searchIn(MainWindow &window, WindowDriver &driver, const QString &folder)
{
    window.show();
    // Focus takes hold only in an active window, and pickExport sets it on the table.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    driver.addFolder(folder);
    QVERIFY(driver.runToEnd());
}

// Leaves five of six rows shown: row 1, the second file of the first pair, is hidden. The folder
// name joins test and data tag, as in pairs-exportsTheShownRows-csv, so no run meets a folder that
// has already lost a file.
void TestWindowExport::searchAndTrashOne(MainWindow &window, WindowDriver &driver)
{
    // Each its own files: one goes to the bin.
    const QString pairs = sandbox->makeFolder(
        QStringLiteral("pairs-%1-%2").arg(QTest::currentTestFunction(), QTest::currentDataTag()));
    QVERIFY(writePairs(pairs, 3));
    searchIn(window, driver, pairs);
    driver.trashButton(1).click();
    // The file goes beside the window's thread.
    QTRY_VERIFY_WITH_TIMEOUT(driver.results()->isRowHidden(1), 30000);
    // A hidden row is not taken as the end of the work; the export starts only once the controller
    // is idle as well.
    QTRY_VERIFY_WITH_TIMEOUT(!driver.controllerBusy(), 30000);
}

void TestWindowExport::pickExport(WindowDriver &driver)
{
    // Made before the key press, because the menu is open and walked during keyClick; the outcome
    // can be read right after it.
    MenuWalk walk({QStringLiteral("导出结果…")});
    ResultsView *table = driver.results();
    table->setFocus(Qt::TabFocusReason);
    // Row 0 is never the trashed one, so the menu opens on a row in view.
    table->setCurrentIndex(
        table->model()->index(0, driver.column(QStringLiteral("路径（双击或右键打开）"))));
    QTest::keyClick(table, Qt::Key_F10, Qt::ShiftModifier);
    QVERIFY(walk.picked);
}

void TestWindowExport::exportsTheShownRows_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("written"); // the file's name once written
    QTest::newRow("csv") << "结果.csv"
                         << "CSV 文件 (*.csv)"
                         << "结果.csv";
    QTest::newRow("json") << "结果.json"
                          << "JSON 文件 (*.json)"
                          << "结果.json";
    // The name has no suffix here, so the chosen type has to supply .json.
    QTest::newRow("json by its type") << "结果"
                                      << "JSON 文件 (*.json)"
                                      << "结果.json";
}

void TestWindowExport::exportsTheShownRows()
{
    QFETCH(QString, name);
    QFETCH(QString, filter);
    QFETCH(QString, written);
    if (runsUnderWine())
        QSKIP(noBinUnderWine());
    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    searchAndTrashOne(window, driver);
    // Two data rows write the same 结果.json. With a folder for each tag, the second does not find
    // the first one's file and bring up a question about replacing it.
    const QString folder = sandbox->makeFolder(QString("out-%1").arg(QTest::currentDataTag()));
    saveAs(answerer, folder, name, filter);
    pickExport(driver);
    // The count starts with the answerer, so a box raised during the search or the move to the bin
    // would upset it.
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seenCount(), 2, 30000);
    const QString path = folder + "/" + written;
    QCOMPARE(answerer.seenTexts().last(),
             QStringLiteral("已导出 5 个文件：") + QDir::toNativeSeparators(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    if (written.endsWith(".csv")) {
        // The first three bytes are cut off before decoding, and the empty piece after the last
        // line break is dropped.
        const QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n", Qt::SkipEmptyParts);
        // One heading line and the five files still shown.
        QCOMPARE(lines.size(), 6);
        // Group numbers count pairs, not lines. The first pair has only row 0 left, so the next
        // line already belongs to group 2 and holds row 2; pathAt counts the hidden row too.
        QVERIFY(lines.at(1).startsWith("1," + driver.pathAt(0) + ","));
        QVERIFY(lines.at(2).startsWith("2," + driver.pathAt(2) + ","));
        QVERIFY(lines.at(1).endsWith(",是"));
        QVERIFY(lines.at(3).endsWith(",否"));
    } else {
        const QJsonArray groups = QJsonDocument::fromJson(bytes).object().value("groups").toArray();
        // A group reduced to one file is still written, so there are three groups and not two.
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups.at(0).toObject().value("paths").toArray(), QJsonArray{driver.pathAt(0)});
        QCOMPARE(groups.at(1).toObject().value("locked").toArray(), QJsonArray({true, false}));
    }
}

void TestWindowExport::failedWriteSaysSo()
{
    if (!FileSizeLimit::isSupported())
        QSKIP("no file size limit to stand for a full disk here");
    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    searchAndTrashOne(window, driver);
    const QString folder = sandbox->makeFolder("full");
    saveAs(answerer, folder, "r.csv", "CSV 文件 (*.csv)");
    {
        // The five paths and the heading do not fit in 64 bytes. The wait for the notice stays
        // inside this block so that the limit still holds while the file is being written.
        FileSizeLimit full(64);
        QVERIFY(full.isActive());
        pickExport(driver);
        QTRY_COMPARE_WITH_TIMEOUT(answerer.seenCount(), 2, 30000);
    }
    // Only the start is compared, which leaves the text after the path open.
    QVERIFY(answerer.seenTexts().last().startsWith(QStringLiteral("导出失败：")
                                                   + QDir::toNativeSeparators(folder + "/r.csv")));
    // Hidden files are listed too, so a partly written file under a hidden name would also fail
    // the test.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// Files found by name only share it: the JSON counts no space to free.
void TestWindowExport::byNameOffersNoSpace()
{
    const QString names = sandbox->makeFolder("names");
    // Same name and size but different content, so only a search by name can pair these files.
    QVERIFY(writeFile(names + "/p/a.txt", "3"));
    QVERIFY(writeFile(names + "/q/a.txt", "4"));
    QVERIFY(saveNameSearchSettings());
    MainWindow window;
    ModalAnswerer answerer;
    WindowDriver driver(window, answerer);
    searchIn(window, driver, names);
    // The settings were saved before the window was made and go back to the defaults once the
    // search is done, so later windows do not search by name.
    QVERIFY(saveSearchSettings(SearchSettings()));
    QCOMPARE(driver.results()->rowCount(), 2);
    const QString folder = sandbox->makeFolder("out-names");
    saveAs(answerer, folder, "r.json", "JSON 文件 (*.json)");
    pickExport(driver);
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seenCount(), 2, 30000);
    QFile file(folder + "/r.json");
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject summary =
        QJsonDocument::fromJson(file.readAll()).object().value("summary").toObject();
    QCOMPARE(summary.value("files").toInt(), 2);
    // The key itself must be absent; reading its value would give 0 for a missing key and for a
    // written zero alike.
    QVERIFY(!summary.contains("duplicateBytes"));
    QCOMPARE(summary.value("sameNameOnly").toBool(), true);
}

QTEST_MAIN(TestWindowExport)
#include "tst_windowexport.moc"
