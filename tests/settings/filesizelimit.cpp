/*
 * Lowers the soft RLIMIT_FSIZE of this process so that writes past a size fail, and puts the old
 * limit and the SIGXFSZ handler back on release. Off Unix it does nothing and stays inactive.
 */
#include "filesizelimit.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

bool FileSizeLimit::isSupported()
{
#ifdef Q_OS_UNIX
    return true;
#else
    return false;
#endif
}

FileSizeLimit::FileSizeLimit(long long bytes)
{
#ifdef Q_OS_UNIX
    rlimit limit {};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return;
    previousSoft = limit.rlim_cur;
    previousHard = limit.rlim_max;
    // Without this the kernel kills the process instead of failing the write.
    previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard one stays, so release() can raise the soft limit
    // again without privileges.
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    if (!active)
        std::signal(SIGXFSZ, previousHandler);
#else
    Q_UNUSED(bytes);
#endif
}

FileSizeLimit::~FileSizeLimit()
{
    release();
}

void FileSizeLimit::release()
{
#ifdef Q_OS_UNIX
    // Lets the destructor run harmlessly after an explicit release().
    if (!active)
        return;
    rlimit limit {};
    limit.rlim_cur = static_cast<rlim_t>(previousSoft);
    limit.rlim_max = static_cast<rlim_t>(previousHard);
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previousHandler);
    active = false;
#endif
}
