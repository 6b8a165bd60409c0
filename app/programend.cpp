#include "programend.h"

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
    if (!endAbandonedWorkers(QDeadlineTimer(searchEndMsecs))) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
