// Fills the results table of a shown MainWindow (offscreen unless a platform
// is given) with 1000 rows, the row cap, the way the window adds the rows of
// a search: each batch inside the batch guard, each row built as
// MainWindow::addResultRow builds it. Prints the median wall time of several
// runs, from the first row to the table painted again, for one batch of all
// rows and for the eight batches a long search delivers.
#include "mainwindow.h"
#include "resultsbatch.h"
#include "resultsmodel.h"
#include "resultsview.h"
#include "rowsandruns.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

struct Options : RowsAndRuns
{
    double targetSecs = 0.1;
    double clearTargetSecs = 0.03;
};

// Pairs of files, head then copy, as a search of many small pairs stores them.
std::vector<DupEntry> pairEntries(int rows)
{
    std::vector<DupEntry> entries;
    for (int i = 0; i < rows; ++i) {
        DupEntry entry;
        entry.path = QStringLiteral("/home/user/Pictures/2024/holiday/album %1/IMG_%2%3.jpg")
                         .arg(i / 100)
                         .arg(i / 2, 5, 10, QLatin1Char('0'))
                         .arg(i % 2 ? QStringLiteral("-copy") : QString());
        entry.mtime = 1700000000 + i;
        entry.isFirst = i % 2 == 0;
        entries.push_back(entry);
    }
    return entries;
}

// CPU time of the GUI thread: on a busy machine it tells the table's own
// cost from the time spent waiting for a core.
double threadCpuSecs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

class TableFill
{
public:
    explicit TableFill(MainWindow *window)
        : window(window)
        , table(window->findChild<ResultsView *>(QStringLiteral("tableWidget")))
    {
    }

    bool ready() const { return table != nullptr; }

    struct Times
    {
        double total = 0; // from the first row to the table painted again
        double cpu = 0;   // the GUI thread's CPU time in that span
        double rows = 0;  // building the rows, inside the batch guard
        double clear = 0; // emptying the full table, as a new search does
    };

    Times fill(const std::vector<DupEntry> &entries, int batches)
    {
        Times times;
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadCpuSecs();
        const size_t perBatch = (entries.size() + size_t(batches) - 1) / size_t(batches);
        for (size_t begin = 0; begin < entries.size(); begin += perBatch) {
            const qint64 start = timer.nsecsElapsed();
            {
                ResultsTableBatch guard(table);
                for (size_t i = begin; i < std::min(entries.size(), begin + perBatch); ++i)
                    table->resultsModel()->addEntry(table->resultsModel()->entryCount(),
                                                    entries[i]);
            }
            times.rows += double(timer.nsecsElapsed() - start) / 1e9;
            // Each notice is its own event: the window lays out and paints
            // between batches.
            QApplication::processEvents();
        }
        table->viewport()->repaint();
        times.total = double(timer.nsecsElapsed()) / 1e9;
        times.cpu = threadCpuSecs() - cpuStart;

        timer.restart();
        table->resultsModel()->removeAll();
        QApplication::processEvents();
        // Whatever the clear left for later goes too, as the window's event
        // loop would let it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        times.clear = double(timer.nsecsElapsed()) / 1e9;
        return times;
    }

private:
    MainWindow *window;
    ResultsView *table;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Options options;
    if (!parseRowsAndRuns(app.arguments(), &options)) {
        std::fprintf(stderr, "usage: tablefill [--rows N] [--runs N]\n");
        return 2;
    }

    MainWindow window;
    window.resize(800, 600);
    window.show();
    QApplication::processEvents();
    TableFill fill(&window);
    if (!fill.ready()) {
        std::fprintf(stderr, "tablefill: the window has no results table\n");
        return 2;
    }

    const std::vector<DupEntry> entries = pairEntries(options.rows);
    QTextStream out(stdout);
    bool met = true;
    for (int batches : {1, 8}) {
        fill.fill(entries, batches); // warm-up
        std::vector<double> totals;
        std::vector<double> rows;
        std::vector<double> clears;
        std::vector<double> cpus;
        for (int run = 0; run < options.runs; ++run) {
            const TableFill::Times times = fill.fill(entries, batches);
            totals.push_back(times.total);
            rows.push_back(times.rows);
            clears.push_back(times.clear);
            cpus.push_back(times.cpu);
        }
        const double mid = median(totals);
        met = met && mid <= options.targetSecs && median(clears) <= options.clearTargetSecs;
        out << QStringLiteral("tablefill: %1 rows in %2 batch(es): median %3 s wall, %4 s CPU "
                              "(rows built %5 s, shown and painted %6 s; min %7 s, max %8 s); "
                              "clearing %9 s; %10 runs\n")
                   .arg(options.rows)
                   .arg(batches)
                   .arg(mid, 0, 'f', 3)
                   .arg(median(cpus), 0, 'f', 3)
                   .arg(median(rows), 0, 'f', 3)
                   .arg(mid - median(rows), 0, 'f', 3)
                   .arg(*std::min_element(totals.begin(), totals.end()), 0, 'f', 3)
                   .arg(*std::max_element(totals.begin(), totals.end()), 0, 'f', 3)
                   .arg(median(clears), 0, 'f', 3)
                   .arg(options.runs);
    }
    out << QStringLiteral("tablefill: target %1 s per fill, %2 s per clear: %3\n")
               .arg(options.targetSecs, 0, 'f', 2)
               .arg(options.clearTargetSecs, 0, 'f', 2)
               .arg(met ? QStringLiteral("met") : QStringLiteral("missed"));
    out.flush();
    return met ? 0 : 1;
}
