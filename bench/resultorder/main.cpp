// Puts the groups of a shown results table in the order of the space each
// frees ("按可释放空间排序") and back in the search's order ("按查找顺序排列"),
// and prints for each the time from the pick to the table repainted, and
// the longest stall of the event loop over the runs of each table. The table: groups of
// two to four copies of sizes that differ from group to group, a tenth of
// the copies hidden as after moves to the bin, so that every sort moves
// nearly every group. Without --rows it measures the row cap's 1,000 rows
// and then 100,000 rows, the most a model of a larger search would hold.
#include "dupentry.h"
#include "resultorderactions.h"
#include "resultsmodel.h"
#include "resultsview.h"
#include "rowsandruns.h"
#include "stallmeter.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QList<DupEntry> entriesOf(int rows)
{
    QList<DupEntry> entries;
    quint32 seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    int group = 0;
    while (entries.size() < rows) {
        const int copies = 2 + int(next() % 3);
        const qint64 size = 1024 + qint64(next()) * 97;
        for (int copy = 0; copy < copies && entries.size() < rows; ++copy) {
            DupEntry entry;
            entry.path = QStringLiteral("/data/%1/album %2/IMG_%3.jpg")
                             .arg(copy == 0 ? QStringLiteral("photos")
                                            : QStringLiteral("downloads/copy %1").arg(copy))
                             .arg(group / 100)
                             .arg(group, 6, 10, QLatin1Char('0'));
            entry.isFirst = copy == 0;
            entry.mtime = 1600000000 + group;
            entry.size = size;
            entries << entry;
        }
        ++group;
    }
    return entries;
}

// Returns false when the table did not change order as asked.
bool measure(int rows, int runs)
{
    ResultsView table;
    ResultsModel *model = table.resultsModel();
    ResultOrderActions order(model, nullptr);
    table.resize(1100, 700);
    model->insertEntries(0, entriesOf(rows));
    QList<int> hidden;
    for (int row = 1; row < rows; row += 10)
        hidden << row;
    model->setRowsHidden(hidden, true);
    table.show();
    QApplication::processEvents();

    std::printf("resultorder: %d rows, %d groups, %d runs each, shown table\n", rows,
                int(model->groups().size()), runs);
    std::vector<double> bySpace;
    std::vector<double> bySearch;
    // From the table shown to the last run: the filling is not measured.
    StallMeter meter(5);
    QString step = QStringLiteral("start");
    meter.setProbe([&step] { return step; });
    meter.start();
    for (int run = 0; run < runs; ++run) {
        for (QAction *action : {order.bySpaceAction(), order.bySearchAction()}) {
            const bool space = action == order.bySpaceAction();
            step = QStringLiteral("%1 rows %2").arg(rows).arg(space ? "by space" : "by search");
            QElapsedTimer wall;
            wall.start();
            action->trigger();
            // The queued pick, then the repaint the change asked for.
            QApplication::processEvents();
            QApplication::processEvents();
            (space ? bySpace : bySearch).push_back(double(wall.nsecsElapsed()) / 1e6);
            const ResultOrder wanted = space ? ResultOrder::FreeableSpace : ResultOrder::Search;
            if (model->order() != wanted)
                return false;
        }
    }
    std::printf("  median %7.2f ms, max %7.2f ms  按可释放空间排序\n", percentile(bySpace, 50),
                *std::max_element(bySpace.begin(), bySpace.end()));
    std::printf("  median %7.2f ms, max %7.2f ms  按查找顺序排列\n", percentile(bySearch, 50),
                *std::max_element(bySearch.begin(), bySearch.end()));
    meter.stop();
    std::printf("  longest event-loop stall over these runs: %.2f ms (%s -> %s)\n",
                meter.longestMs(), qPrintable(meter.longestFrom()), qPrintable(meter.longestTo()));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RowsAndRuns options;
    options.runs = 20;
    const bool rowsGiven = app.arguments().contains(QStringLiteral("--rows"));
    if (!parseRowsAndRuns(app.arguments(), &options)) {
        std::fprintf(stderr, "usage: resultorderbench [--rows N] [--runs N]\n");
        return 2;
    }
    const std::vector<int> sizes =
        rowsGiven ? std::vector<int>{options.rows} : std::vector<int>{1000, 100000};
    for (const int rows : sizes) {
        if (!measure(rows, rows > 10000 ? std::max(1, options.runs / 4) : options.runs)) {
            std::fprintf(stderr, "resultorderbench: the order did not change\n");
            return 1;
        }
    }
    return 0;
}
