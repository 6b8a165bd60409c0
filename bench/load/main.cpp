// loadbench: the real main window under load, driven through its buttons.
//   loadbench window [--reps N] [--clear] FOLDER...
//                                          a search with an event-loop stall
//                                          meter, wall time, the time to the
//                                          bar at 100 and peak memory; with
//                                          --clear "清空" is pressed after
//                                          each search and timed
//   loadbench stop --stage S [--delay MS] [--reps N] FOLDER...
//                                          stop pressed MS into stage S;
//                                          click to end notice handled
//   loadbench soak [--runs N] [--trim] FOLDER...
//                                          N searches in a row; memory at the
//                                          start and the end
// Figures go to stdout. The window runs offscreen in a throw-away HOME and
// working directory, so the default search settings apply.

#include "procmemory.h"
#include "stallmeter.h"
#include "testsandbox.h"
#include "windowsearch.h"

#include <QAccessible>
#include <QApplication>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <vector>

namespace {

// One set of options serves the three modes: reps counts the searches of window and stop, runs
// those of soak. A stage left at NotStarted means that no --stage was given, which parse() refuses
// for stop.
struct Options
{
    QString mode;
    QStringList folders;
    int reps = 1;
    int runs = 200;
    int delayMs = 0;
    SearchStage stage = SearchStage::NotStarted;
    bool verbose = false;
    bool trim = false;
    bool clear = false;
};

// Returns the exit code for a wrong command line, 2, so that main() can hand it on; a run that
// fails gives 1.
int usage()
{
    std::fputs("usage: loadbench window [--reps N] [--clear] FOLDER...\n"
               "       loadbench stop --stage walk|sort|sample|digest|group [--delay MS] [--reps N] "
               "FOLDER...\n"
               "       loadbench soak [--runs N] [--trim] [--verbose] FOLDER...\n",
               stderr);
    return 2;
}

// The mode comes first; after it options and folders may mix in any order. False for an unknown
// option, a value that does not parse, or a combination the mode cannot run with.
bool parse(const QStringList &args, Options *options)
{
    if (args.size() < 2)
        return false;
    options->mode = args[1];
    for (int i = 2; i < args.size(); ++i) {
        const QString &arg = args[i];
        // An option that needs a value but stands last matches none of the branches for it and
        // falls through to the one for a leading dash: "window /a --reps" is refused, not read as
        // a folder named --reps.
        const bool hasValue = i + 1 < args.size();
        bool ok = true;
        if (arg == QLatin1String("--reps") && hasValue)
            options->reps = args[++i].toInt(&ok);
        else if (arg == QLatin1String("--runs") && hasValue)
            options->runs = args[++i].toInt(&ok);
        else if (arg == QLatin1String("--delay") && hasValue)
            options->delayMs = args[++i].toInt(&ok);
        else if (arg == QLatin1String("--stage") && hasValue)
            ok = searchStageFromKey(args[++i].toUtf8().constData(), &options->stage);
        else if (arg == QLatin1String("--verbose"))
            options->verbose = true;
        else if (arg == QLatin1String("--trim"))
            options->trim = true;
        else if (arg == QLatin1String("--clear"))
            options->clear = true;
        else if (arg.startsWith(QLatin1Char('-')))
            return false;
        else
            options->folders << arg;
        if (!ok)
            return false;
    }
    const bool modeOk = options->mode == QLatin1String("window")
        || options->mode == QLatin1String("soak")
        || (options->mode == QLatin1String("stop") && options->stage != SearchStage::NotStarted);
    // At least one search is certain from here on: runSoak() takes the largest element of its
    // figures without asking whether there are any.
    return modeOk && !options->folders.isEmpty() && options->reps > 0 && options->runs > 0;
}

double mib(qint64 bytes)
{
    return bytes / 1048576.0;
}

// Takes its own copy because it sorts, and callers such as runSoak()'s kind of figures keep their
// run order. An even count gives the mean of the two middle values: 1, 2, 3, 10 gives 2.5. No
// values give 0.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The start value 0.0 makes the sum a double; a plain 0 would cut every partial sum to an int.
double mean(const std::vector<double> &values)
{
    return values.empty() ? 0 : std::accumulate(values.begin(), values.end(), 0.0) / values.size();
}

// stageMsecs is indexed by the stage's enum value, so the order printed here is that of this list
// and not that of the array.
QString stageTimes(const WindowSearchRun &run)
{
    QStringList parts;
    for (SearchStage stage : {SearchStage::Walking, SearchStage::Sorting, SearchStage::Sampling,
                              SearchStage::Digesting, SearchStage::Grouping})
        parts << QStringLiteral("%1 %2")
                     .arg(QLatin1String(searchStageKey(stage)))
                     .arg(run.stageMsecs[size_t(stage)]);
    return parts.join(QLatin1Char(' ')) + QStringLiteral(" ms");
}

// Flushed line by line, so that a long soak shows its progress even when stdout goes to a pipe or
// a file.
void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// The two texts go in through a single arg() call, which fills both markers in one pass: a "%4"
// inside the first text stays as it is.
void sayLongStalls(const StallMeter &meter)
{
    for (const StallMeter::Stall &stall : meter.longStalls())
        say(QStringLiteral("    stall %1 ms ending %2 ms into the search, from [%3] to [%4]")
                .arg(stall.ms, 0, 'f', 1).arg(stall.atMs, 0, 'f', 0).arg(stall.from, stall.to));
}

// Prints the figures of each search as it ends, then a summary over all of them. The first search
// that does not end gives up the whole run with 1, and no summary is printed.
int runWindow(WindowSearch &search, const Options &options)
{
    std::vector<double> allStalls;
    std::vector<double> walls;
    std::vector<double> barFulls;
    std::vector<double> engines;
    std::vector<double> clears;
    double longest = 0;
    qint64 peak = 0;
    // Memory the allocator keeps after a search raises the next one's start,
    // so every run is measured from the fresh window's figure.
    const qint64 baseline = ProcMemory::residentBytes();
    const qint64 baselineHeap = ProcMemory::heapInUseBytes();
    for (int rep = 1; rep <= options.reps; ++rep) {
        const qint64 before = ProcMemory::residentBytes();
        const WindowSearchRun run = search.run();
        if (!run.ended) {
            say(QStringLiteral("window run %1: the search did not end").arg(rep));
            return 1;
        }
        // These figures are read before the clear further down, after which search.meter() is
        // asked again for the stalls of the clear itself.
        const StallMeter &meter = search.meter();
        // The stalls of all runs are pooled, so the summary's p99 is taken over every tick and is
        // not an average of the p99 of each run.
        allStalls.insert(allStalls.end(), meter.stalls().begin(), meter.stalls().end());
        walls.push_back(run.wallMs);
        barFulls.push_back(run.barFullMs);
        qint64 engineMs = 0;
        // Adds up every entry of the array, whereas stageTimes() prints only the five stages it
        // names.
        for (qint64 ms : run.stageMsecs)
            engineMs += ms;
        engines.push_back(double(engineMs));
        longest = std::max(longest, meter.longestMs());
        peak = std::max(peak, run.peakResidentBytes);
        // Growth over the fresh window, not over this run's own start. With a baseline of 100 MiB,
        // a peak of 300 MiB and 100000 files it is 209715200 / 100000, about 2097 bytes. A search
        // that collected nothing gives 0 instead of a division by zero.
        const double perFile = run.filesCollected > 0
            ? double(run.peakResidentBytes - baseline) / double(run.filesCollected)
            : 0;
        say(QStringLiteral("window run %1: %2 files collected, %3 stored, %4 rows shown, %5 notices; "
                           "wall %6 ms, bar at 100 after %7 ms, engine %8 ms (%9)")
                .arg(rep).arg(run.filesCollected).arg(run.filesStored).arg(run.rows)
                .arg(run.notices).arg(run.wallMs, 0, 'f', 0).arg(run.barFullMs, 0, 'f', 0)
                .arg(engineMs).arg(stageTimes(run)));
        say(QStringLiteral("  event loop: longest stall %1 ms, p99 %2 ms, %3 ticks of 10 ms")
                .arg(meter.longestMs(), 0, 'f', 1)
                .arg(percentile(meter.stalls(), 99), 0, 'f', 1)
                .arg(meter.stalls().size()));
        sayLongStalls(meter);
        // Objects waiting for deleteLater() go now, so that the figures after the search do not
        // count them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        say(QStringLiteral("  memory: resident %1 MiB before, peak %2 MiB during (%3 bytes per "
                           "collected file over the fresh window's %4 MiB), after: resident %5 "
                           "MiB, heap in use %6 MiB (%7 MiB in the fresh window; the rows "
                           "shown hold most of the difference)")
                .arg(mib(before), 0, 'f', 1).arg(mib(run.peakResidentBytes), 0, 'f', 1)
                .arg(perFile, 0, 'f', 0).arg(mib(baseline), 0, 'f', 1)
                .arg(mib(ProcMemory::residentBytes()), 0, 'f', 1)
                .arg(mib(ProcMemory::heapInUseBytes()), 0, 'f', 1)
                .arg(mib(baselineHeap), 0, 'f', 1));
        if (options.clear) {
            const double clearMs = search.clearAndRelist();
            clears.push_back(clearMs);
            // A stall during the clear counts towards the longest stall of the summary, but not
            // towards its p99, since allStalls holds those of the searches only.
            longest = std::max(longest, search.meter().longestMs());
            say(QStringLiteral("  清空: %1 ms, longest stall %2 ms")
                    .arg(clearMs, 0, 'f', 1).arg(search.meter().longestMs(), 0, 'f', 1));
        }
    }
    // The ratio shows what the window adds to the engine's own time: medians of 1200 ms and 1000
    // ms give 1.20. It is printed as 0 when the engine's median is 0.
    say(QStringLiteral("window summary: accessibility %1; bar at 100 median %2 ms; engine median "
                       "%3 ms; wall / engine %4%5")
            .arg(QAccessible::isActive() ? QStringLiteral("active") : QStringLiteral("off"))
            .arg(median(barFulls), 0, 'f', 0).arg(median(engines), 0, 'f', 0)
            .arg(median(engines) > 0 ? median(walls) / median(engines) : 0, 0, 'f', 2)
            .arg(clears.empty() ? QString()
                                : QStringLiteral("; 清空 median %1 ms").arg(median(clears), 0, 'f', 1)));
    say(QStringLiteral("window summary: %1 runs, wall median %2 ms, longest stall %3 ms, "
                       "p99 stall %4 ms, peak resident %5 MiB")
            .arg(options.reps).arg(median(walls), 0, 'f', 0).arg(longest, 0, 'f', 1)
            .arg(percentile(allStalls, 99), 0, 'f', 1).arg(mib(peak), 0, 'f', 1));
    return 0;
}

// Measures the time from the press to the handled end of the search, once per repetition. A search
// that is over before the press is due counts as missed and does not fail the run.
int runStop(WindowSearch &search, const Options &options)
{
    std::vector<double> latencies;
    int missed = 0;
    for (int rep = 1; rep <= options.reps; ++rep) {
        const WindowSearchRun run = search.run(options.stage, options.delayMs);
        if (!run.ended) {
            say(QStringLiteral("stop run %1: the search did not end").arg(rep));
            return 1;
        }
        if (!run.stopClicked) {
            ++missed;
            say(QStringLiteral("stop run %1: the search ended (%2 ms) before it was %3 ms into "
                               "stage %4; nothing pressed")
                    .arg(rep)
                    .arg(run.wallMs, 0, 'f', 0)
                    .arg(options.delayMs)
                    .arg(QLatin1String(searchStageKey(options.stage))));
            // Without a press there is no latency; a 0 put in its place would pull the median
            // down.
            continue;
        }
        latencies.push_back(run.stopLatencyMs);
        say(QStringLiteral("stop run %1: pressed %2 ms into the search, %3 ms into %4; ended "
                           "%5 ms later; longest stall %6 ms; %7 rows (%8)")
                .arg(rep)
                .arg(run.stopAtMs, 0, 'f', 0)
                .arg(run.stageAgeMs, 0, 'f', 0)
                .arg(QLatin1String(searchStageKey(options.stage)))
                .arg(run.stopLatencyMs, 0, 'f', 1)
                .arg(search.meter().longestMs(), 0, 'f', 1)
                .arg(run.rows)
                .arg(stageTimes(run)));
        sayLongStalls(search.meter());
    }
    // With every press missed the list is empty, and max_element() would return the end iterator,
    // which must not be read.
    const double worst = latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end());
    say(QStringLiteral("stop summary %1+%2: %3 stops, median %4 ms, max %5 ms%6")
            .arg(QLatin1String(searchStageKey(options.stage)))
            .arg(options.delayMs)
            .arg(latencies.size())
            .arg(median(latencies), 0, 'f', 1)
            .arg(worst, 0, 'f', 1)
            .arg(missed ? QStringLiteral(", %1 runs ended before the press").arg(missed)
                        : QString()));
    // Fails when no press was made at all, as the summary's zeros then measure nothing.
    return latencies.empty() ? 1 : 0;
}

// Takes one sample of each memory figure after every search and looks for growth in two ways: the
// mean of the first runs against that of the last, and a fitted slope.
int runSoak(WindowSearch &search, const Options &options)
{
    std::vector<double> resident;
    std::vector<double> anonymous;
    std::vector<double> heap;
    std::vector<double> stalls;
    // -1 stands for no search yet, so that the first one is not compared with anything.
    qint64 rows = -1;
    bool rowsSteady = true;
    for (int n = 1; n <= options.runs; ++n) {
        const WindowSearchRun run = search.run();
        if (!run.ended) {
            say(QStringLiteral("soak run %1: the search did not end").arg(n));
            return 1;
        }
        // Cell widgets of the table cleared by the next press are deleted
        // later; let the ones due go, as the event loop would.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        // Tells memory the allocator merely keeps (free pages of the search
        // threads' arenas) from memory still in use.
        if (options.trim)
            ProcMemory::releaseFreeMemory();
        resident.push_back(double(ProcMemory::residentBytes()));
        anonymous.push_back(double(ProcMemory::anonymousResidentBytes()));
        heap.push_back(double(ProcMemory::heapInUseBytes()));
        stalls.push_back(search.meter().longestMs());
        // Each run is compared with the one before; a single difference marks the whole soak as
        // varying. The row count in the summary is that of the last run.
        if (rows >= 0 && rows != run.rows)
            rowsSteady = false;
        rows = run.rows;
        if (options.verbose)
            say(QStringLiteral("soak run %1: %2 files, %3 rows, wall %4 ms, resident %5 MiB, "
                               "heap %6 MiB")
                    .arg(n).arg(run.filesCollected).arg(run.rows).arg(run.wallMs, 0, 'f', 0)
                    .arg(mib(qint64(resident.back())), 0, 'f', 2)
                    .arg(mib(qint64(heap.back())), 0, 'f', 2));
    }
    // With fewer than 20 runs the first and last windows overlap: 15 runs compare 1-10 with 6-15.
    // With 10 or fewer both hold the same runs and the growth is 0.
    const size_t window = std::min<size_t>(10, resident.size());
    const auto firstMean = [window](const std::vector<double> &v) {
        return mean(std::vector<double>(v.begin(), v.begin() + long(window)));
    };
    const auto lastMean = [window](const std::vector<double> &v) {
        return mean(std::vector<double>(v.end() - long(window), v.end()));
    };
    // Least-squares slope over the runs after the first ten, which warm
    // the caches of the toolkit and the allocator.
    const auto slope = [](const std::vector<double> &v) {
        // At least 12 runs are needed for a trend: 11 leave a single point after the first ten,
        // for which the divisor below would be 0, so 0 is returned.
        const size_t from = std::min<size_t>(10, v.size());
        const double n = double(v.size() - from);
        if (n < 2)
            return 0.0;
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (size_t i = from; i < v.size(); ++i) {
            sx += double(i);
            sy += v[i];
            sxx += double(i) * double(i);
            sxy += double(i) * v[i];
        }
        // Two points as an example, 100 at index 10 and 104 at index 11: (2 * 2144 - 21 * 204) /
        // (2 * 221 - 21 * 21) = 4 / 1, a rise of 4 per search. The indexes differ, so with two or
        // more points the divisor is above 0.
        return (n * sxy - sx * sy) / (n * sxx - sx * sx);
    };
    // arg() fills the lowest marker still left, so the %5 at the front of the text takes the last
    // argument.
    say(QStringLiteral("soak%5: %1 searches, %2 rows each%3, longest stall %4 ms")
            .arg(options.runs).arg(rows)
            .arg(rowsSteady ? QString() : QStringLiteral(" (varying)"))
            .arg(*std::max_element(stalls.begin(), stalls.end()), 0, 'f', 1)
            .arg(options.trim ? QStringLiteral(" (free memory handed back after each search)")
                              : QString()));
    // Mind the units: the means are in MiB, the growth between them in KiB and the slope in bytes
    // per search. The one window argument fills all three places of %2.
    const auto sayGrowth = [&](const char *what, const std::vector<double> &v) {
        say(QStringLiteral("  %1: runs 1-%2 mean %3 MiB, last %2 mean %4 MiB, growth %5 KiB; "
                           "trend %6 bytes per search after the first %2")
                .arg(QLatin1String(what)).arg(window).arg(firstMean(v) / 1048576.0, 0, 'f', 2)
                .arg(lastMean(v) / 1048576.0, 0, 'f', 2)
                .arg((lastMean(v) - firstMean(v)) / 1024.0, 0, 'f', 0)
                .arg(slope(v), 0, 'f', 0));
    };
    // The three figures are read together: resident memory that rises while the heap in use stays
    // level points to pages the allocator keeps.
    sayGrowth("resident", resident);
    sayGrowth("anonymous resident", anonymous);
    sayGrowth("heap in use", heap);
    return 0;
}

} // namespace

// The order matters: the environment is set before the application object reads it, and the
// sandbox, declared first, is destroyed last, after the window and the application that use its
// folders.
int main(int argc, char *argv[])
{
    // A platform named by the caller is kept, so the window can also be watched on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // HOME, the data folder and the working directory (set.conf) are
    // throw-away; the chooser's own state goes there too.
    TestSandbox sandbox;
    // Set outright, because values inherited from the caller would take precedence over HOME and
    // lead to the real folders.
    qputenv("XDG_CONFIG_HOME", (sandbox.home() + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (sandbox.home() + QStringLiteral("/.cache")).toLocal8Bit());

    QApplication app(argc, argv);
    Options options;
    // Qt has already taken out the options it knows itself, such as -platform, which parse() would
    // refuse.
    if (!parse(QCoreApplication::arguments(), &options))
        return usage();

    // One window serves all the searches, so whatever it keeps from one to the next shows up in
    // the memory figures.
    WindowSearch search;
    for (const QString &folder : options.folders) {
        if (!search.addFolder(folder)) {
            std::fprintf(stderr, "loadbench: the window did not take the folder %s\n",
                         qPrintable(folder));
            return 1;
        }
    }
    if (options.mode == QLatin1String("window"))
        return runWindow(search, options);
    if (options.mode == QLatin1String("stop"))
        return runStop(search, options);
    // parse() lets only three modes through, so what is left here is soak.
    return runSoak(search, options);
}
