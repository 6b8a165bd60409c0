#include "programend.h"

#include "binjob.h"
#include "workerfind.h"

#include <QDeadlineTimer>

#include <cstdio>
#include <cstdlib>

namespace {

// A stopped search ends within a fraction of this unless a read holds it.
constexpr int searchEndMsecs = 500;

} // namespace

int endProgram(int status)
{
    // A move to the bin the window's end could not wait for (a disk that
    // holds a file without end) is cut off with the process, as a search is.
    const bool movesEnded = endLeftBinJobs(QDeadlineTimer(searchEndMsecs));
    if (!endAbandonedWorkers(QDeadlineTimer(searchEndMsecs)) || !movesEnded) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
