// Moves the copies of a shown results table to the recycle bin with
// "将所有未锁定的文件移入回收站", then takes them back with
// "撤销上次移入回收站", as the window does, and prints for each the wall time
// from the answered question to the closing notice and the longest stall of
// the event loop meanwhile. Files and bin live in a temporary folder on the
// disk of --dir (the current folder by default); HOME and XDG_DATA_HOME point
// into it, so no real bin is touched. Table shapes: one group of a head and
// N copies; N rows in pairs (N / 2 copies, the row cap's table for N 1000);
// N pairs (2 N rows, beyond the row cap: how the cost grows with the rows).
// --by-name marks the groups as found by name, so that each copy is compared
// byte for byte with its kept file before it goes; --bytes sets the size.
#include "dupentry.h"
#include "fileentry.h"
#include "resultsmodel.h"
#include "resultsview.h"
#include "resulttrashcontroller.h"
#include "stallmeter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Options
{
    int files = 1000;
    int runs = 5;
    QString dir = QDir::currentPath();
    // Groups found by name: every copy is compared byte for byte with its
    // kept file before it goes, so all files hold the same bytes.
    bool byName = false;
    qint64 bytes = 4096;
};

bool parse(const QStringList &args, Options *options)
{
    for (int i = 1; i < args.size(); ++i) {
        const QString &arg = args[i];
        bool ok = i + 1 < args.size();
        if (arg == QLatin1String("--files") && ok)
            options->files = args[++i].toInt(&ok);
        else if (arg == QLatin1String("--runs") && ok)
            options->runs = args[++i].toInt(&ok);
        else if (arg == QLatin1String("--dir") && ok)
            options->dir = args[++i];
        else if (arg == QLatin1String("--bytes") && ok)
            options->bytes = args[++i].toLongLong(&ok);
        else if (arg == QLatin1String("--by-name"))
            options->byName = ok = true;
        else
            ok = false;
        if (!ok || options->files <= 0 || options->runs <= 0 || options->bytes <= 0)
            return false;
    }
    return true;
}

// Presses "是" of the question and the OK of the closing notice.
void answerNotices()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || box->buttons().isEmpty())
        return;
    if (QAbstractButton *yes = box->button(QMessageBox::Yes))
        yes->click();
    else
        box->buttons().first()->click();
}

struct Figure
{
    double wallMs = 0;
    double stallMs = 0;
};

struct Run
{
    Figure move;
    Figure undo;
    bool allBack = false;
};

// One move and its taking back in a fresh table; the files stay for the next.
Run runOnce(const QStringList &paths, bool pairs, bool byName)
{
    ResultsView table;
    ResultsModel *model = table.resultsModel();
    model->setSameNameOnly(byName);
    table.resize(1100, 700);
    ResultTrashController controller(model, nullptr);
    QList<DupEntry> entries;
    for (int row = 0; row < paths.size(); ++row) {
        const bool head = pairs ? row % 2 == 0 : row == 0;
        entries << entryOfFile(paths.at(row), head);
    }
    model->insertEntries(0, entries);
    table.show();
    QApplication::processEvents();

    StallMeter meter(5);
    QElapsedTimer wall;
    Figure *current = nullptr;
    Run run;
    QObject::connect(&controller, &ResultTrashController::busyChanged, &table, [&](bool busy) {
        if (busy) {
            meter.start();
            wall.start();
            return;
        }
        current->wallMs = double(wall.nsecsElapsed()) / 1e6;
        meter.stop();
        current->stallMs = meter.longestMs();
    });
    QTimer answerer;
    answerer.setInterval(5);
    QObject::connect(&answerer, &QTimer::timeout, &answerer, &answerNotices);
    answerer.start();

    current = &run.move;
    controller.trashUnlocked();
    while (controller.isBusy())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    current = &run.undo;
    controller.undoLastTrash();
    while (controller.isBusy())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);

    run.allBack = std::all_of(paths.begin(), paths.end(),
                              [](const QString &path) { return QFileInfo(path).isFile(); });
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Options options;
    if (!parse(app.arguments(), &options)) {
        std::fprintf(stderr,
                     "usage: bulktrashbench [--files N] [--runs N] [--dir FOLDER] [--bytes N] "
                     "[--by-name]\n");
        return 2;
    }
    QTemporaryDir root(QDir(options.dir).filePath("bulktrash-XXXXXX"));
    if (!root.isValid()) {
        std::fprintf(stderr, "bulktrashbench: no temporary folder in %s\n",
                     qPrintable(options.dir));
        return 1;
    }
    // Set before anything asks where the bin is.
    qputenv("HOME", QFile::encodeName(root.path() + "/home"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root.path() + "/home/data"));

    std::printf("bulktrash: N = %d, copies of %lld bytes moved to the bin and taken back, %d runs, "
                "on %s%s\n",
                options.files, static_cast<long long>(options.bytes), options.runs,
                qPrintable(options.dir), options.byName ? ", groups by name" : "");
    struct Shape
    {
        const char *name;
        bool pairs;
        int rows;
    };
    const Shape shapes[] = {
        {"one group, head + N copies", false, options.files + 1},
        {"N rows in pairs", true, options.files},
        {"N pairs (2 N rows)", true, options.files * 2},
    };
    int shapeIndex = 0;
    for (const Shape &shape : shapes) {
        const bool pairs = shape.pairs;
        const int rows = shape.rows;
        QStringList paths;
        for (int row = 0; row < rows; ++row) {
            const QString folder =
                root.path() + QStringLiteral("/shape %1/album %2").arg(shapeIndex).arg(row / 100);
            QDir().mkpath(folder);
            const QString path =
                folder + QStringLiteral("/IMG_%1.jpg").arg(row, 5, 10, QLatin1Char('0'));
            QFile file(path);
            const QByteArray content(options.bytes, options.byName ? 'a' : char('a' + row % 26));
            if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
                std::fprintf(stderr, "bulktrashbench: cannot write %s\n", qPrintable(path));
                return 1;
            }
            paths << path;
        }
        std::vector<double> moveMs, moveStall, undoMs, undoStall;
        bool allBack = true;
        for (int i = 0; i < options.runs; ++i) {
            const Run run = runOnce(paths, pairs, options.byName);
            moveMs.push_back(run.move.wallMs);
            moveStall.push_back(run.move.stallMs);
            undoMs.push_back(run.undo.wallMs);
            undoStall.push_back(run.undo.stallMs);
            allBack = allBack && run.allBack;
        }
        ++shapeIndex;
        const int copies = pairs ? rows / 2 : rows - 1;
        std::printf("  %s: %d rows, %d copies\n", shape.name, rows, copies);
        std::printf("    move: median %7.1f ms, max %7.1f ms, longest stall %5.1f ms\n",
                    median(moveMs), *std::max_element(moveMs.begin(), moveMs.end()),
                    *std::max_element(moveStall.begin(), moveStall.end()));
        std::printf("    undo: median %7.1f ms, max %7.1f ms, longest stall %5.1f ms%s\n",
                    median(undoMs), *std::max_element(undoMs.begin(), undoMs.end()),
                    *std::max_element(undoStall.begin(), undoStall.end()),
                    allBack ? "" : "  (NOT ALL BACK)");
    }
    return 0;
}
