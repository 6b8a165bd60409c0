// dupscan: runs one search with the real engine, without widgets, and prints
// its results: "H<tab>path" for a group head, "M<tab>path" for a member.
// A summary line goes to stderr.

#include "searchsettings.h"
#include "workerfind.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

struct StageName
{
    SearchStage stage;
    const char *name;
};

constexpr StageName stageNames[] = {
    {SearchStage::Walking, "walk"},    {SearchStage::Sorting, "sort"},
    {SearchStage::Sampling, "sample"}, {SearchStage::Digesting, "digest"},
    {SearchStage::Grouping, "group"},
};

bool stageFromName(const QString &name, SearchStage *stage)
{
    for (const StageName &s : stageNames) {
        if (name == QLatin1String(s.name)) {
            *stage = s.stage;
            return true;
        }
    }
    return false;
}

void printResults(const QList<DupEntry> &results)
{
    QByteArray out;
    for (const DupEntry &entry : results) {
        out.append(entry.isFirst ? "H\t" : "M\t");
        out.append(QFile::encodeName(entry.path));
        out.append('\n');
        if (out.size() > (1 << 20)) {
            std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
            out.clear();
        }
    }
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("dupscan");

    QCommandLineParser parser;
    parser.setApplicationDescription("Finds duplicate files with the search engine and prints the groups.");
    parser.addHelpOption();
    const QCommandLineOption modeOption("mode", "compAll (default) or compFirst.", "mode", "compAll");
    const QCommandLineOption settingsOption("settings", "A set.conf to use instead of the defaults.", "file");
    const QCommandLineOption stopOption("stop-in",
                                        "Ask the search to stop in this stage (walk, sort, sample, digest, "
                                        "group), at once or MS milliseconds into it (e.g. walk+100), and "
                                        "report how long the stop took.",
                                        "stage[+ms]");
    parser.addOption(modeOption);
    parser.addOption(settingsOption);
    parser.addOption(stopOption);
    parser.addPositionalArgument("folders", "The folders to search, the first one first.", "folder...");
    parser.process(app);

    const QStringList folders = parser.positionalArguments();
    const QString mode = parser.value(modeOption);
    if (folders.isEmpty() || (mode != "compAll" && mode != "compFirst")) {
        std::fputs(qPrintable(parser.helpText()), stderr);
        return 2;
    }
    SearchSettings settings;
    if (parser.isSet(settingsOption)) {
        QFile file(parser.value(settingsOption));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "dupscan: cannot read %s\n", qPrintable(parser.value(settingsOption)));
            return 2;
        }
        settings = parseSearchSettings(QString::fromUtf8(file.readAll()));
    }
    SearchStage stopStage = SearchStage::NotStarted;
    qint64 stopDelayMsecs = 0;
    const QStringList stopParts = parser.value(stopOption).split('+');
    bool delayOk = true;
    if (stopParts.size() > 1)
        stopDelayMsecs = stopParts[1].toLongLong(&delayOk);
    if (parser.isSet(stopOption) && (!delayOk || !stageFromName(stopParts[0], &stopStage))) {
        std::fprintf(stderr, "dupscan: unknown stage %s\n", qPrintable(parser.value(stopOption)));
        return 2;
    }

    WorkerFind worker;
    worker.setSettings(settings);
    worker.setDirPaths(folders);
    worker.setMode(mode);

    QElapsedTimer clock;
    std::atomic<qint64> endAt{-1};
    std::atomic<qint64> stopAt{-1};
    QObject::connect(&worker, &WorkerFind::signalRet, &worker, [&](const MysignalRetType &ret) {
        if (ret.type == QLatin1String("End Signal"))
            endAt = clock.nsecsElapsed();
    }, Qt::DirectConnection);

    std::atomic<bool> finished{false};
    std::thread stopper;
    clock.start();
    worker.start();
    if (stopStage != SearchStage::NotStarted) {
        stopper = std::thread([&] {
            qint64 stageSeenAt = -1;
            while (!finished.load()) {
                if (worker.stage() == stopStage) {
                    if (stageSeenAt < 0)
                        stageSeenAt = clock.nsecsElapsed();
                    if (clock.nsecsElapsed() - stageSeenAt >= stopDelayMsecs * 1000000) {
                        stopAt = clock.nsecsElapsed();
                        worker.setStopFlag();
                        return;
                    }
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    }
    worker.wait();
    finished = true;
    if (stopper.joinable())
        stopper.join();
    const double wall = clock.nsecsElapsed() / 1e9;

    printResults(worker.resultsSnapshot());

    QString summary = QString("files collected: %1, files digested: %2, bytes read: %3, groups: %4, "
                              "files stored: %5, wall: %6 s, stages:")
                          .arg(worker.filesCollected())
                          .arg(worker.filesDigested())
                          .arg(worker.bytesDigested())
                          .arg(worker.groupsStored())
                          .arg(worker.filesStored())
                          .arg(wall, 0, 'f', 3);
    for (const StageName &s : stageNames)
        summary += QString(" %1 %2 ms").arg(s.name).arg(worker.stageMsecs(s.stage));
    if (stopStage != SearchStage::NotStarted) {
        if (stopAt >= 0 && endAt >= 0)
            summary += QString(", stop latency: %1 ms").arg((endAt - stopAt) / 1e6, 0, 'f', 1);
        else
            summary += ", stop latency: stage not reached";
    }
    std::fprintf(stderr, "%s\n", qPrintable(summary));
    return 0;
}
