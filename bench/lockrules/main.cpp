// Sets the locks of a shown results table by rule, as "按规则锁定" does, and
// prints for each rule the time from the pick to the table repainted; then
// the time of "导出结果…" of the rows to CSV and to JSON in a temporary
// folder; and the longest stall of the event loop over all runs. The rules alternate
// so that every run changes every group's locks. Table: N rows in pairs
// (the row cap's table for N 1000), the copies in a folder of their own.
#include "dupentry.h"
#include "lockrules.h"
#include "resultlockactions.h"
#include "resultsmodel.h"
#include "resultsview.h"
#include "resultsexport.h"
#include "resultstable.h"
#include "rowsandruns.h"
#include "stallmeter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Each rule is quick, so it is run more often than the table's default.
RowsAndRuns defaultOptions()
{
    RowsAndRuns options;
    options.runs = 20;
    return options;
}

// N rows in pairs, the copies in a folder of their own.
QList<DupEntry> pairedEntries(int rows)
{
    QList<DupEntry> entries;
    for (int row = 0; row < rows; ++row) {
        DupEntry entry;
        const bool head = row % 2 == 0;
        entry.path = QStringLiteral("/data/%1/album %2/IMG_%3.jpg")
                         .arg(head ? QStringLiteral("photos") : QStringLiteral("downloads/copies"))
                         .arg(row / 100)
                         .arg(row / 2, 5, 10, QLatin1Char('0'));
        entry.isFirst = head;
        entry.mtime = 1600000000 + (head ? 0 : 1000) + row;
        entry.size = 4096;
        entries << entry;
    }
    return entries;
}

// step names what runs, for the stall meter.
void timeRules(ResultLockActions &locks, int runs, QString *step)
{
    struct Rule
    {
        const char *name;
        LockRule rule;
        QString folder;
    };
    const Rule rules[] = {
        {"保留最新的文件", LockRule::Newest, QString()},
        {"保留最旧的文件", LockRule::Oldest, QString()},
        {"保留路径最短的文件", LockRule::ShortestPath, QString()},
        {"保留此文件夹中的文件", LockRule::InFolder, QStringLiteral("/data/downloads")},
        {"保留第一个文件夹中的文件", LockRule::InFolder, QStringLiteral("/data/photos")},
    };
    for (const Rule &rule : rules) {
        std::vector<double> times;
        *step = QString::fromUtf8(rule.name);
        for (int run = 0; run < runs; ++run) {
            // Every row unlocked first, so that the rule locks one row of
            // each group, and here the other one.
            locks.lockFolder(QStringLiteral("/data"), false);
            QApplication::processEvents();
            QElapsedTimer wall;
            wall.start();
            locks.applyRule(rule.rule, rule.folder);
            // The repaint the change asked for.
            QApplication::processEvents();
            times.push_back(double(wall.nsecsElapsed()) / 1e6);
        }
        std::printf("  median %6.2f ms, max %6.2f ms  %s\n", percentile(times, 50),
                    *std::max_element(times.begin(), times.end()), rule.name);
    }
}

// False, once told, when a file could not be written.
bool timeExports(const ResultsModel &model, const QTemporaryDir &out, int runs, QString *step)
{
    for (const ExportFormat format : {ExportFormat::Csv, ExportFormat::Json}) {
        const bool json = format == ExportFormat::Json;
        std::vector<double> times;
        *step = json ? QStringLiteral("export JSON") : QStringLiteral("export CSV");
        qint64 size = 0;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer wall;
            wall.start();
            const QList<ExportRow> rows = shownRowsForExport(model);
            const QByteArray bytes = json ? exportJson(rows) : exportCsv(rows);
            QString error;
            if (!writeExportFile(out.filePath(json ? "r.json" : "r.csv"), bytes, &error)) {
                std::fprintf(stderr, "lockrulesbench: %s\n", qPrintable(error));
                return false;
            }
            times.push_back(double(wall.nsecsElapsed()) / 1e6);
            size = bytes.size();
            QApplication::processEvents();
        }
        std::printf("  median %6.2f ms, max %6.2f ms  导出结果 %s, %lld bytes\n",
                    percentile(times, 50), *std::max_element(times.begin(), times.end()),
                    json ? "JSON" : "CSV", static_cast<long long>(size));
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RowsAndRuns options = defaultOptions();
    if (!parseRowsAndRuns(app.arguments(), &options)) {
        std::fprintf(stderr, "usage: lockrulesbench [--rows N] [--runs N]\n");
        return 2;
    }

    QTemporaryDir out;
    if (!out.isValid()) {
        std::fprintf(stderr, "lockrulesbench: no temporary folder\n");
        return 1;
    }
    ResultsView table;
    ResultsTable results(&table, nullptr);
    ResultLockActions locks(&results, nullptr);
    table.resize(1100, 700);
    table.resultsModel()->insertEntries(0, pairedEntries(options.rows));
    table.show();
    QApplication::processEvents();

    std::printf("lockrules: %d rows in pairs, %d runs of each rule, shown table\n", options.rows,
                options.runs);
    StallMeter meter(5);
    QString step = QStringLiteral("start");
    meter.setProbe([&step] { return step; });
    meter.start();
    timeRules(locks, options.runs, &step);
    if (!timeExports(*table.resultsModel(), out, options.runs, &step))
        return 1;
    meter.stop();
    std::printf("  longest event-loop stall over all runs: %.2f ms (%s -> %s)\n", meter.longestMs(),
                qPrintable(meter.longestFrom()), qPrintable(meter.longestTo()));
    return 0;
}
