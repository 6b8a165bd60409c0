// dupscan over a disk that fails in ways a temporary folder cannot. Its
// first argument says how the listing of any folder named "refused" fails:
// "io-error" as an I/O error would, "out-of-memory" by running out of
// memory on the thread that lists it; the others go to dupscan.
#include "dupscanmain.h"
#include "searchclock.h"
#include "testhooks.h"

#include <cstring>
#include <new>

namespace {

bool refused(const QByteArray &utf8Path)
{
    return utf8Path.endsWith("/refused");
}

bool failWithIoError(const QByteArray &utf8Path)
{
    return !refused(utf8Path);
}

bool failOutOfMemory(const QByteArray &utf8Path)
{
    if (refused(utf8Path))
        throw std::bad_alloc();
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2)
        return 120;
    // The test's fixture was made a moment ago.
    SearchClock::setOffsetMsecs(10000);
    setListingHook(std::strcmp(argv[1], "out-of-memory") == 0 ? &failOutOfMemory
                                                              : &failWithIoError);
    argv[1] = argv[0];
    return dupscanMain(argc - 1, argv + 1);
}
