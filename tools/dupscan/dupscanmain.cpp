// dupscan: runs one search with the real engine, without widgets, and prints
// its results for scripts and benchmarks. A summary line goes to stderr.

#include "dupscanmain.h"

#include "descriptorlimit.h"
#include "folderargs.h"
#include "interrupts.h"
#include "pathform.h"
#include "resultformat.h"
#include "searchmode.h"
#include "searchsettings.h"
#include "systemreason.h"
#include "workerfind.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonObject>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <limits>
#include <new>
#include <thread>

namespace {

// The stages a search runs through, as the summary lists them and --stop-in
// names them.
constexpr SearchStage searchedStages[] = {SearchStage::Walking, SearchStage::Sorting,
                                          SearchStage::Sampling, SearchStage::Digesting,
                                          SearchStage::Grouping};

bool stageFromName(const QString &name, SearchStage *stage)
{
    for (const SearchStage s : searchedStages) {
        if (name == QLatin1String(searchStageKey(s))) {
            *stage = s;
            return true;
        }
    }
    return false;
}

const char *const helpText =
    "Finds duplicate files with the search engine of the window and prints the groups.\n"
    "\n"
    "Output, in result order, one entry per stored file:\n"
    "  default  \"H<tab>path\" for a group head, \"M<tab>path\" for a member, one per line;\n"
    "           in paths a backslash is written \\\\, a tab \\t, a newline \\n and a\n"
    "           carriage return \\r, so no file name can make a line of its own; on\n"
    "           Windows, where no name holds a tab or a line break, paths are written\n"
    "           as they are, with \\ between folders\n"
    "  -0       \"H\" or \"M\", a tab, the path as it is, then a NUL byte\n"
    "  --json   one JSON document: {\"groups\": [{\"paths\": [head, member, ...],\n"
    "           \"size\": bytes of one copy, \"files\": [{\"path\", \"size\", \"modified\",\n"
    "           \"links\"}, ...]}, ...], \"summary\": {...}}; \"modified\" is ISO 8601 in\n"
    "           local time with its offset, \"links\" the names the file has\n"
    "A summary line goes to stderr in every format.\n"
    "\n"
    "--min-size, --max-size and --exclude-folder override what --settings gives:\n"
    "a size bound given replaces that bound (0 is none), and --exclude-folder,\n"
    "given once or more, replaces the whole list of excluded folders.\n"
    "\n"
    "Exit status: 0 the search ran and its results were written; 1 the results\n"
    "could not be written in full (a full disk); 2 wrong usage, or a folder\n"
    "that does not exist, is no folder or cannot be listed (with --keep-going the\n"
    "other folders are still searched and printed, and the status is still 2);\n"
    "3 no thread could be made for the search, or it ran out of memory and stopped\n"
    "(its summary still goes to stderr); 130 interrupted: a first Ctrl+C\n"
    "stops the search and still writes what it found, a second ends dupscan at\n"
    "once, even while a read hangs.";

QJsonObject summaryObject(const SearchFigures &figures, double wall)
{
    QJsonObject stages;
    for (const SearchStage s : searchedStages)
        stages.insert(QLatin1String(searchStageKey(s)), double(figures.msecsIn(s)));
    return QJsonObject{{"filesCollected", double(figures.filesCollected)},
                       {"filesDigested", double(figures.filesDigested)},
                       {"filesUnreadable", double(figures.filesUnreadable)},
                       {"foldersUnreadable", double(figures.foldersUnreadable)},
                       {"namesUndecodable", double(figures.namesUndecodable)},
                       {"itemsJustCreated", double(figures.itemsJustCreated)},
                       {"bytesRead", double(figures.bytesDigested)},
                       {"groups", double(figures.groupsStored)},
                       {"filesStored", double(figures.filesStored)},
                       {"wallSeconds", wall},
                       {"stageMsecs", stages}};
}

// A size as the command line gives it: bytes, or a whole number with K, M
// or G (1024-based, either case). False when it is none.
bool parseSize(const QString &text, qint64 *bytes)
{
    QString digits = text.trimmed();
    int shift = 0;
    if (!digits.isEmpty()) {
        switch (digits.back().toUpper().unicode()) {
        case 'K':
            shift = 10;
            break;
        case 'M':
            shift = 20;
            break;
        case 'G':
            shift = 30;
            break;
        default:
            break;
        }
    }
    if (shift != 0)
        digits.chop(1);
    if (digits.isEmpty()
        || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); }))
        return false;
    bool ok = false;
    const qint64 number = digits.toLongLong(&ok);
    if (!ok || number > (std::numeric_limits<qint64>::max() >> shift))
        return false;
    *bytes = number << shift;
    return true;
}

// What the command line asks for.
struct Options
{
    QStringList folders;
    QString mode;
    ResultFormat format = ResultFormat::Text;
    SearchSettings settings;
    bool keepGoing = false;
    // --stop-in: the stage to stop in and how long into it; NotStarted: none.
    SearchStage stopStage = SearchStage::NotStarted;
    qint64 stopDelayMsecs = 0;
};

// The options dupscan takes, besides the help.
struct OptionSet
{
    const QCommandLineOption mode{"mode", "compAll (default) or compFirst.", "mode", "compAll"};
    const QCommandLineOption settings{
        "settings",
        "Search with this set.conf, read as the window reads its own: the first line only, "
        "up to 64 KB; a file that is missing, not a regular file or damaged (no settings "
        "object on its first line) gives the defaults.",
        "file"};
    const QCommandLineOption nul{"0", "Entries end with a NUL byte, paths unescaped."};
    const QCommandLineOption json{"json", "Print one JSON document."};
    const QCommandLineOption keepGoing{"keep-going",
                                       "Search the other folders when one cannot be searched."};
    const QCommandLineOption stop{"stop-in",
                                  "Ask the search to stop in this stage (walk, sort, sample, "
                                  "digest, group), at once or MS milliseconds into it (e.g. "
                                  "walk+100), and report how long the stop took.",
                                  "stage[+ms]"};
    const QCommandLineOption minSize{
        "min-size",
        "Leave out files smaller than SIZE: bytes, or a number with K, M or G (1024-based); "
        "0 is no bound. Overrides --settings.",
        "SIZE"};
    const QCommandLineOption maxSize{
        "max-size",
        "Leave out files larger than SIZE: bytes, or a number with K, M or G (1024-based); "
        "0 is no bound. Overrides --settings.",
        "SIZE"};
    const QCommandLineOption exclude{
        "exclude-folder",
        "Do not enter sub-folders of this name or pattern (* and ?), or with a separator "
        "this full path; ignoring case on Windows. May be given more than once; the list "
        "replaces the one of --settings. A folder given to search is always searched.",
        "PATTERN"};

    void addTo(QCommandLineParser *parser) const
    {
        parser->addOptions({mode, settings, nul, json, keepGoing, stop, minSize, maxSize, exclude});
        parser->addPositionalArgument("folders", "The folders to search, the first one first.",
                                      "folder...");
    }
};

// The settings of --settings, read as the window reads set.conf, into
// *settings; says so when that gives the defaults.
void readSettingsFile(const QString &file, SearchSettings *settings)
{
    if (!QFileInfo(file).isFile())
        std::fprintf(stderr,
                     "dupscan: %s is not a regular file: the defaults apply, as in the window\n",
                     qUtf8Printable(shownPath(file)));
    const SettingsReading reading = readSearchSettingsFrom(file);
    if (reading.damaged)
        std::fprintf(
            stderr,
            "dupscan: %s is damaged (no settings object on its first line, or a line past %lld "
            "bytes): the defaults apply, as in the window\n",
            qUtf8Printable(shownPath(file)), static_cast<long long>(settingsLineLimit));
    *settings = reading.settings;
}

// --min-size and --max-size into *settings; false, with the message
// written, for one that is no size or a pair that admits no file.
bool readSizeBounds(const QCommandLineParser &parser, const OptionSet &set,
                    SearchSettings *settings)
{
    const struct
    {
        const QCommandLineOption &option;
        qint64 *bound;
    } sizeBounds[] = {{set.minSize, &settings->sizeMin}, {set.maxSize, &settings->sizeMax}};
    for (const auto &bound : sizeBounds) {
        if (!parser.isSet(bound.option))
            continue;
        const QString value = parser.value(bound.option);
        if (!parseSize(value, bound.bound)) {
            std::fprintf(stderr,
                         "dupscan: --%s \"%s\" is no size: give bytes, or a whole number with "
                         "K, M or G (1024-based)\n",
                         qPrintable(bound.option.names().first()), qUtf8Printable(value));
            return false;
        }
    }
    if (settings->sizeMin > 0 && settings->sizeMax > 0 && settings->sizeMax < settings->sizeMin) {
        std::fputs("dupscan: the largest size is below the smallest: no file would be searched\n",
                   stderr);
        return false;
    }
    return true;
}

// --stop-in into *options; false, with the message written, for a stage
// that is none.
bool readStopOption(const QCommandLineParser &parser, const OptionSet &set, Options *options)
{
    const QStringList stopParts = parser.value(set.stop).split('+');
    bool delayOk = true;
    if (stopParts.size() > 1)
        options->stopDelayMsecs = stopParts[1].toLongLong(&delayOk);
    if (parser.isSet(set.stop) && (!delayOk || !stageFromName(stopParts[0], &options->stopStage))) {
        std::fprintf(stderr, "dupscan: unknown stage %s\n", qPrintable(parser.value(set.stop)));
        return false;
    }
    return true;
}

// The folders, the mode and the format into *options; false, with the
// message written, for wrong usage.
bool readSearchOptions(const QCommandLineParser &parser, const OptionSet &set, Options *options)
{
    for (const QString &folder : parser.positionalArguments())
        options->folders.append(folderArgument(folder));
    options->mode = parser.value(set.mode);
    SearchMode mode;
    if (!searchModeFromName(options->mode, &mode)) {
        std::fprintf(stderr, "dupscan: unknown mode \"%s\": use compAll or compFirst\n",
                     qPrintable(options->mode));
        return false;
    }
    if (options->folders.isEmpty()) {
        std::fprintf(stderr, "dupscan: no folder given\n%s", qPrintable(parser.helpText()));
        return false;
    }
    if (parser.isSet(set.nul) && parser.isSet(set.json)) {
        std::fputs("dupscan: -0 and --json do not go together\n", stderr);
        return false;
    }
    options->format = parser.isSet(set.json) ? ResultFormat::Json
        : parser.isSet(set.nul)              ? ResultFormat::NulSeparated
                                             : ResultFormat::Text;
    return true;
}

// Reads the command line into *options. Returns the exit status for wrong
// usage, with its message written, or -1 when the search can go ahead.
int parseOptions(const QCoreApplication &app, Options *options)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(helpText));
    parser.addHelpOption();
    const OptionSet set;
    set.addTo(&parser);
    // Not process(): it ends a wrong option with status 1, which here means
    // results that could not be written.
    if (!parser.parse(app.arguments())) {
        std::fprintf(stderr, "dupscan: %s\n", qPrintable(parser.errorText()));
        return 2;
    }
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")))
        parser.showHelp(0);

    if (!readSearchOptions(parser, set, options))
        return 2;
    if (parser.isSet(set.settings))
        readSettingsFile(parser.value(set.settings), &options->settings);
    if (!readSizeBounds(parser, set, &options->settings))
        return 2;
    if (parser.isSet(set.exclude))
        options->settings.excludeFolders = parser.values(set.exclude);
    if (!readStopOption(parser, set, options))
        return 2;
    options->keepGoing = parser.isSet(set.keepGoing);
    return -1;
}

// Says what is wrong with each folder that cannot be searched; whether any
// is. Such a folder would look like one without duplicates.
bool reportFolderProblems(const QStringList &folders)
{
    bool folderFailed = false;
    for (const QString &folder : folders) {
        const QString problem = folderProblem(folder);
        if (problem.isEmpty())
            continue;
        std::fprintf(stderr, "dupscan: %s: %s\n", qUtf8Printable(shownPath(folder)),
                     qUtf8Printable(problem));
        folderFailed = true;
    }
    return folderFailed;
}

// When a search ran and when its stop was asked for and its end notice came,
// in nanoseconds from its start; -1 for what did not happen.
struct SearchTimes
{
    QElapsedTimer clock;
    std::atomic<qint64> endAt{-1};
    std::atomic<qint64> stopAt{-1};
    double wallSeconds = 0;
};

// Runs the search to its end, asking it to stop where --stop-in says.
// False when no thread could be made for it.
bool runSearch(WorkerFind *worker, const Options &options, SearchTimes *times)
{
    QObject::connect(
        worker, &WorkerFind::signalRet, worker,
        [times](const MysignalRetType &ret) {
            if (ret.type == QLatin1String("End Signal"))
                times->endAt = times->clock.nsecsElapsed();
        },
        Qt::DirectConnection);

    std::atomic<bool> finished{false};
    std::thread stopper;
    times->clock.start();
    catchInterrupts(worker);
    worker->start();
    // A search that could not start must not look like one without results.
    if (!worker->isRunning() && !worker->isFinished())
        return false;
    if (options.stopStage != SearchStage::NotStarted) {
        stopper = std::thread([&] {
            qint64 stageSeenAt = -1;
            while (!finished.load()) {
                if (worker->stage() == options.stopStage) {
                    if (stageSeenAt < 0)
                        stageSeenAt = times->clock.nsecsElapsed();
                    if (times->clock.nsecsElapsed() - stageSeenAt
                        >= options.stopDelayMsecs * 1000000) {
                        times->stopAt = times->clock.nsecsElapsed();
                        worker->setStopFlag();
                        return;
                    }
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    }
    worker->wait();
    finished = true;
    if (stopper.joinable())
        stopper.join();
    times->wallSeconds = times->clock.nsecsElapsed() / 1e9;
    return true;
}

// The summary line on stderr: the counters, the wall time, each stage's time
// and, with --stop-in, how long the stop took.
void printSummary(const SearchFigures &figures, const Options &options, const SearchTimes &times)
{
    QString summary = QString("files collected: %1, files digested: %2, files unreadable: %7, "
                              "folders unreadable: %9, names undecodable: %10, "
                              "items just created: %8, bytes read: %3, "
                              "groups: %4, files stored: %5, wall: %6 s, stages:")
                          .arg(figures.filesCollected)
                          .arg(figures.filesDigested)
                          .arg(figures.bytesDigested)
                          .arg(figures.groupsStored)
                          .arg(figures.filesStored)
                          .arg(times.wallSeconds, 0, 'f', 3)
                          .arg(figures.filesUnreadable)
                          .arg(figures.itemsJustCreated)
                          .arg(figures.foldersUnreadable)
                          .arg(figures.namesUndecodable);
    for (const SearchStage s : searchedStages)
        summary += QString(" %1 %2 ms").arg(searchStageKey(s)).arg(figures.msecsIn(s));
    if (options.stopStage != SearchStage::NotStarted) {
        if (times.stopAt >= 0 && times.endAt >= 0)
            summary +=
                QString(", stop latency: %1 ms").arg((times.endAt - times.stopAt) / 1e6, 0, 'f', 1);
        else
            summary += ", stop latency: stage not reached";
    }
    std::fprintf(stderr, "%s\n", qPrintable(summary));
}

int searchAndReport(int argc, char *argv[])
{
    raiseDescriptorLimit();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("dupscan");

    Options options;
    const int usageStatus = parseOptions(app, &options);
    if (usageStatus >= 0)
        return usageStatus;
    const bool folderFailed = reportFolderProblems(options.folders);
    if (folderFailed && !options.keepGoing)
        return 2;

    WorkerFind worker;
    worker.setSettings(options.settings);
    worker.setDirPaths(options.folders);
    worker.setMode(options.mode);
    SearchTimes times;
    if (!runSearch(&worker, options, &times)) {
        std::fputs("dupscan: no thread could be made for the search\n", stderr);
        return 3;
    }

    if (worker.ranOutOfMemory()) {
        // What it found is not all there is: no results, as when it could
        // not start, but the figures of how far it came.
        std::fputs("dupscan: the system ran out of memory: the search stopped\n", stderr);
        printSummary(worker.figures(), options, times);
        return 3;
    }
    // The search has ended: its figures stand still.
    const SearchFigures figures = worker.figures();
    ResultWriter writer(stdout, options.format);
    writer.write(worker.resultsSnapshot(), summaryObject(figures, times.wallSeconds));
    printSummary(figures, options, times);
    if (!writer.succeeded()) {
        const int failure = writer.failure();
        std::fprintf(stderr, "dupscan: the results could not be written in full%s%s\n",
                     failure != 0 ? ": " : "",
                     failure != 0 ? qUtf8Printable(errnoReasonText(failure)) : "");
        return 1;
    }
    if (interrupted())
        return 130;
    return folderFailed ? 2 : 0;
}
} // namespace

int dupscanMain(int argc, char *argv[])
{
    // Out of memory outside the search too (its results written out): a
    // word and a status, never an abort.
    try {
        return searchAndReport(argc, argv);
    } catch (const std::bad_alloc &) {
        std::fputs("dupscan: the system ran out of memory\n", stderr);
        return 3;
    }
}
