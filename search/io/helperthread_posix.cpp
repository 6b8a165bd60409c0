#include "helperthread.h"

#include <QtGlobal>

#include <new>

#include <pthread.h>

#ifdef Q_OS_LINUX
#include <sched.h>
#endif

struct HelperThread
{
    pthread_t thread;
};

namespace {

// The helpers' work is shallow: a small stack leaves the address space to
// the data where it is limited (8 MB each by default, a tenth of a
// 300 MB limit for every two threads).
constexpr size_t helperStackSize = size_t(2) << 20;

// Every open and close takes the lock of the descriptor table, which all
// threads of a process share; with many threads opening small files they
// queue on it. So each helper thread works with a private copy of the table.
// Its own descriptors are closed by the task that opened them; the copies of
// the others' are dropped when the thread ends, at the end of the run. Plain
// threads, not a toolkit pool: a toolkit thread opens descriptors of its own
// before the copy and would close them only in its copy.
void useOwnDescriptorTable()
{
#if defined(Q_OS_LINUX) && !defined(__SANITIZE_THREAD__)
    // ThreadSanitizer models one table per process and would report every
    // descriptor number reused in another table as a race.
    ::unshare(CLONE_FILES);
#endif
}

void *runHelper(void *task)
{
    useOwnDescriptorTable();
    (*static_cast<const std::function<void()> *>(task))();
    return nullptr;
}

} // namespace

HelperThread *startHelper(const std::function<void()> *task)
{
    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) != 0)
        return nullptr;
    ::pthread_attr_setstacksize(&attributes, helperStackSize);
    HelperThread *helper = new (std::nothrow) HelperThread;
    if (!helper) {
        ::pthread_attr_destroy(&attributes);
        return nullptr;
    }
    const bool started = ::pthread_create(&helper->thread, &attributes, &runHelper,
                                          const_cast<std::function<void()> *>(task))
        == 0;
    ::pthread_attr_destroy(&attributes);
    if (started)
        return helper;
    delete helper;
    return nullptr;
}

void joinHelper(HelperThread *helper)
{
    ::pthread_join(helper->thread, nullptr);
    delete helper;
}
