// Every place a path is shown or written for the user gives it in the
// system's form: "\" between folders on Windows. Elsewhere a "\" is part of
// a name and stays as it is.
#include "dirpathstable.h"
#include "filesystemfixtures.h"
#include "folderargs.h"
#include "localopen.h"
#include "modalanswerer.h"
#include "qwdialogshowinfo.h"
#include "resultformat.h"
#include "resultsexport.h"
#include "resultsmodel.h"
#include "testsandbox.h"
#include "urlcatcher.h"
#include "wholetextlabel.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTableWidget>
#include <QTextDocumentFragment>
#include <QtTest>

#include <cstdio>
#include <memory>

namespace {

// The path as the user of the platform reads it, written out here on its
// own rather than through the program's conversion.
QString expectedForm(const QString &path)
{
#ifdef Q_OS_WIN
    QString windows = path;
    return windows.replace(QLatin1Char('/'), QLatin1Char('\\'));
#else
    return path;
#endif
}

// The size of 1 agrees with the one byte that initTestCase writes into each file.
DupEntry entryFor(const QString &path)
{
    DupEntry entry;
    entry.path = path;
    entry.isFirst = true;
    entry.size = 1;
    return entry;
}

// Gives the bytes ResultWriter puts on a stream for a single entry. If no temporary file can be
// had, the text returned holds no path, so everyWriter fails and prints it as the reason.
QByteArray dupscanOutput(const QString &path, ResultFormat format)
{
    std::FILE *stream = std::tmpfile();
    if (!stream)
        return "no temporary file";
    ResultWriter writer(stream, format);
    writer.write({entryFor(path)}, QJsonObject());
    // Reading may follow writing on the same stream only after a flush or a move of the position;
    // this also goes back to the first byte.
    std::rewind(stream);
    QByteArray out;
    char buffer[4096];
    size_t got = 0;
    // Appending by the count read keeps zero bytes, which would end a C string early. A count of
    // 0, at the end or on an error, stops the loop.
    while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0)
        out.append(buffer, qsizetype(got));
    std::fclose(stream);
    return out;
}

} // namespace

// Each way of showing a path goes by a plain name. everyWriter_data pairs the names with the files
// made in initTestCase, written() turns a name into the text that comes out, and everyWriter looks
// for the expected path in it. A new writer needs its name in both the data list and written().
// folderArguments covers the opposite direction, from what the user types to the program's own
// form.
class TestShownPaths : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyWriter_data();
    void everyWriter();
    void folderArguments_data();
    void folderArguments();

private:
    // What the writer named `writer` shows or writes for the file at path.
    QString written(const QString &writer, const QString &path);

    std::unique_ptr<TestSandbox> sandbox;
    UrlCatcher catcher;
    // Filled in initTestCase, which QtTest runs before any data function, so everyWriter_data can
    // loop over it.
    QStringList files;
};

void TestShownPaths::initTestCase()
{
    sandbox = std::make_unique<TestSandbox>();
    files << sandbox->makeFolder("普通") + "/a.txt";
#ifndef Q_OS_WIN
    // Both the folder and the file have a backslash in their names. Windows cannot have such a
    // file, since it would read the backslash as a separator.
    files << sandbox->makeFolder("x\\y") + "/a\\b.txt";
#endif
    for (const QString &file : std::as_const(files))
        QVERIFY(writeFile(file, "a"));
}

void TestShownPaths::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler("file");
}

QString TestShownPaths::written(const QString &writer, const QString &path)
{
    if (writer == "folder list") {
        QTableWidget table;
        setupDirPathsTable(&table);
        // This table lists folders, so the file's name is cut off here, and everyWriter_data cuts
        // it off the expected text too.
        appendDirPathRow(&table, QFileInfo(path).path());
        return table.item(0, 0)->text();
    }
    if (writer == "path cell" || writer == "path cell's tip") {
        ResultsModel model;
        model.insertEntries(0, {entryFor(path)});
        const QModelIndex cell = model.index(0, ResultsModel::PathColumn);
        if (writer == "path cell")
            return cell.data(Qt::DisplayRole).toString();
        // A tip is rich text, whose tags hold slashes of their own.
        return QTextDocumentFragment::fromHtml(cell.data(Qt::ToolTipRole).toString())
            .toPlainText();
    }
    if (writer == "details dialog") {
        QWDialogShowInfo dialog;
        dialog.setEntry(entryFor(path));
        return dialog.findChild<WholeTextLabel *>("filePathLab")->text();
    }
    if (writer == "notice") {
        // The answerer has to exist before the call that may raise a box, and its record of texts
        // is the result. The file scheme is refused for this one call only, so that opening fails
        // and there is a notice to read.
        ModalAnswerer answerer;
        catcher.refuse("file");
        openLocalFile(path);
        catcher.accept("file");
        return answerer.seenTexts().join('\n');
    }
    ExportRow row;
    row.group = 1;
    row.entry = entryFor(path);
    if (writer == "CSV")
        return QString::fromUtf8(exportCsv({row}));
    if (writer == "JSON") {
        // The path is read from the parsed document because JSON text doubles a backslash: x\y
        // would stand there as x\\y and a plain search would miss it. A missing group or path ends
        // as an empty string.
        const QJsonObject document = QJsonDocument::fromJson(exportJson({row})).object();
        return document.value("groups").toArray().at(0).toObject().value("paths")[0].toString();
    }
    if (writer == "dupscan")
        return QString::fromUtf8(dupscanOutput(path, ResultFormat::Text));
    if (writer == "dupscan -0")
        return QString::fromUtf8(dupscanOutput(path, ResultFormat::NulSeparated));
    if (writer == "dupscan --json") {
        const QJsonObject document =
            QJsonDocument::fromJson(dupscanOutput(path, ResultFormat::Json)).object();
        return document.value("groups").toArray().at(0).toObject().value("paths")[0].toString();
    }
    // An unknown name gives an empty text, which cannot contain the expected path, so a misspelt
    // writer fails instead of passing unnoticed.
    return QString();
}

void TestShownPaths::everyWriter_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("shown"); // found whole in what is written
    const QStringList writers = {
        "folder list", "path cell", "path cell's tip", "details dialog", "notice",
        "CSV",         "JSON",      "dupscan",         "dupscan -0",     "dupscan --json"};
    for (const QString &file : std::as_const(files)) {
        const QString kind = file.contains('\\') ? "a name holding \\" : "a plain name";
        for (const QString &writer : writers) {
            QString shown = expectedForm(writer == "folder list" ? QFileInfo(file).path() : file);
#ifndef Q_OS_WIN
            // Its lines escape the backslash of a name, which may hold line breaks too.
            if (writer == "dupscan")
                shown.replace("\\", "\\\\");
#endif
            QTest::newRow(qPrintable(writer + ", " + kind)) << writer << file << shown;
        }
    }
}

void TestShownPaths::everyWriter()
{
    QFETCH(QString, writer);
    QFETCH(QString, path);
    QFETCH(QString, shown);
    const QString text = written(writer, path);
    // Containing is enough, since a notice or a CSV has other text around the path.
    QVERIFY2(text.contains(shown), qPrintable(text));
#ifdef Q_OS_WIN
    // Catches a second, unconverted copy of the path, which the check above would let through. It
    // also means that no other text from a writer may hold a slash on Windows.
    QVERIFY2(!text.contains('/'), qPrintable(text));
#endif
}

void TestShownPaths::folderArguments_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("folder");
    QTest::newRow("slashes") << "/d/a/b"
                             << "/d/a/b";
    QTest::newRow("a trailing slash") << "/d/a/"
                                      << "/d/a";
#ifdef Q_OS_WIN
    QTest::newRow("backslashes") << "C:\\data\\普通"
                                 << "C:/data/普通";
    QTest::newRow("a trailing backslash") << "C:\\data\\"
                                          << "C:/data";
    QTest::newRow("both") << "C:\\data/普通\\"
                          << "C:/data/普通";
    // The slash of a drive root stays, because C: alone means the current folder of that drive.
    QTest::newRow("a drive root") << "C:\\"
                                  << "C:/";
    QTest::newRow("a drive root with a slash") << "D:/"
                                               << "D:/";
#else
    // Here even the last backslash belongs to the name, so nothing is trimmed.
    QTest::newRow("a backslash is part of a name") << "/d/a\\b\\"
                                                   << "/d/a\\b\\";
    // Trimming this slash would leave an empty path.
    QTest::newRow("the root") << "/"
                              << "/";
    // Off Windows C: is an ordinary folder name, so its trailing slash goes like any other.
    QTest::newRow("a name like a drive") << "C:/"
                                         << "C:";
#endif
}

void TestShownPaths::folderArguments()
{
    QFETCH(QString, argument);
    QTEST(folderArgument(argument), "folder");
}

QTEST_MAIN(TestShownPaths)
#include "tst_shownpaths.moc"
