// dupscan over a disk whose reads never return. Its first argument says
// what a first Ctrl+C does to the hung read: "hang" leaves it hanging,
// "release" lets it return; the others go to dupscan. It writes "stalled"
// to stderr once a read hangs.
#include "dupscanmain.h"
#include "interrupts.h"
#include "searchclock.h"
#include "stalledreads.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

int main(int argc, char *argv[])
{
    if (argc < 2)
        return 3;
    const bool release = std::strcmp(argv[1], "release") == 0;
    // The test's fixture was made a moment ago.
    SearchClock::setOffsetMsecs(10000);
    StalledReads stall;
    std::thread watcher([&stall, release] {
        while (!stall.stalled())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::fputs("stalled\n", stderr);
        // "hang": watching on until the process ends, so that no thread of
        // it has ended unjoined then.
        while (!release || !interrupted())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        stall.release();
    });
    argv[1] = argv[0];
    const int status = dupscanMain(argc - 1, argv + 1);
    // Done by then ("release"): a search held by the stall ends only once
    // released.
    watcher.join();
    return status;
}
