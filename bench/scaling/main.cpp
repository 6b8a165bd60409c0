// scalingrun: times whole searches of one folder in one process, so that
// searches of a few milliseconds are measured without the start-up of a
// process around each. Prints one line per search: its wall time and the
// processor time of all its threads in microseconds, the files it collected,
// and the milliseconds of its walk, sort, sample, digest and group stages.

#include "searchsettings.h"
#include "workerfind.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>
#include <ctime>

namespace {

// Of every thread of the process; the search's threads are its only busy ones.
qint64 processMicros()
{
    timespec t;
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool ok = args.size() == 4 && args[1] == QLatin1String("--repeat");
    const int repeat = ok ? args[2].toInt(&ok) : 0;
    if (!ok || repeat < 1) {
        std::fprintf(stderr, "usage: scalingrun --repeat N FOLDER\n");
        return 2;
    }
    for (int i = 0; i < repeat; ++i) {
        WorkerFind worker;
        worker.setSettings(SearchSettings());
        worker.setDirPaths({args[3]});
        worker.setMode(QStringLiteral("compAll"));
        QElapsedTimer clock;
        const qint64 cpuBefore = processMicros();
        clock.start();
        worker.start();
        worker.wait();
        const qint64 micros = clock.nsecsElapsed() / 1000;
        const qint64 cpu = processMicros() - cpuBefore;
        std::printf("%lld %lld %lld", static_cast<long long>(micros), static_cast<long long>(cpu),
                    static_cast<long long>(worker.figures().filesCollected));
        for (const SearchStage stage : {SearchStage::Walking, SearchStage::Sorting, SearchStage::Sampling,
                                        SearchStage::Digesting, SearchStage::Grouping})
            std::printf(" %lld", static_cast<long long>(worker.figures().msecsIn(stage)));
        std::printf("\n");
    }
    return 0;
}
