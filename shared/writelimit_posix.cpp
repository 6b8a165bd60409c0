/*
 * Has the system ignore SIGXFSZ, so writing past the limit fails with EFBIG.
 */
#include "writelimit.h"

#include <csignal>

void failWritesPastFileSizeLimit()
{
    std::signal(SIGXFSZ, SIG_IGN);
}
