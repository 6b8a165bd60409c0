#include "descriptors_posix.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The limit bounds descriptor numbers, not their count: what is free is the
// numbers below it that are not taken.
int openDescriptorsBelow(int limit)
{
    // Linux lists them; elsewhere each number is asked about.
    if (DIR *dir = ::opendir("/proc/self/fd")) {
        const int own = ::dirfd(dir);
        int count = 0;
        while (const dirent *entry = ::readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            const int fd = std::atoi(entry->d_name);
            if (fd != own && fd < limit)
                ++count;
        }
        ::closedir(dir);
        return count;
    }
    int count = 0;
    for (int fd = 0; fd < std::min(limit, 65536); ++fd) {
        if (::fcntl(fd, F_GETFD) != -1)
            ++count;
    }
    return count;
}

int openOnceWaiting(int dirFd, const char *path, int flags, const std::atomic<bool> &stop)
{
    using Clock = std::chrono::steady_clock;
    // Long enough for any other thread to finish the file it holds.
    constexpr auto patience = std::chrono::seconds(10);
    auto pause = std::chrono::microseconds(50);
    Clock::time_point waitingSince;
    for (;;) {
        const int fd = ::openat(dirFd, path, flags);
        if (fd >= 0 || (errno != EMFILE && errno != ENFILE && errno != EINTR))
            return fd;
        if (errno == EINTR)
            continue;
        const Clock::time_point now = Clock::now();
        if (waitingSince == Clock::time_point())
            waitingSince = now;
        if (stop.load(std::memory_order_relaxed) || now - waitingSince > patience)
            return -1;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(5000));
    }
}

} // namespace

void raiseDescriptorLimit()
{
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max)
        return;
    rlim_t wanted = limit.rlim_max;
#ifdef Q_OS_MACOS
    // macOS refuses a soft limit above OPEN_MAX even when the hard one is unlimited.
    wanted = std::min<rlim_t>(wanted, OPEN_MAX);
#endif
    if (wanted > limit.rlim_cur) {
        limit.rlim_cur = wanted;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

int freeDescriptors()
{
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY
        || limit.rlim_cur > rlim_t(INT_MAX / 2))
        return INT_MAX / 2;
    return std::max(0, int(limit.rlim_cur) - openDescriptorsBelow(int(limit.rlim_cur)));
}

int openWaiting(int dirFd, const char *path, int flags, const std::atomic<bool> &stop)
{
    size_t length = std::strlen(path);
    if (length < PATH_MAX)
        return openOnceWaiting(dirFd, path, flags, stop);
        // The system refuses a path this long as a whole: its folders are opened
        // a piece at a time, each piece relative to the one before, as a path is
        // resolved anyway. Only search rights are needed on the way.
#ifdef O_PATH
    const int throughFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
    const int throughFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif
    int at = dirFd;
    std::string piece;
    while (length >= PATH_MAX) {
        // Names are far shorter than PATH_MAX, so a piece always ends at a
        // separator; a leading one stays with the first piece.
        size_t cut = PATH_MAX - 1;
        while (cut > 0 && path[cut] != '/')
            --cut;
        if (cut == 0 && path[0] != '/') {
            if (at != dirFd)
                ::close(at);
            errno = ENAMETOOLONG;
            return -1;
        }
        piece.assign(path, cut == 0 ? 1 : cut);
        const int next = openOnceWaiting(at, piece.c_str(), throughFlags, stop);
        if (at != dirFd)
            ::close(at);
        if (next < 0)
            return -1;
        at = next;
        path += cut + 1;
        length -= cut + 1;
    }
    const int fd = openOnceWaiting(at, path, flags, stop);
    if (at != dirFd) {
        const int saved = errno;
        ::close(at);
        errno = saved;
    }
    return fd;
}
