/*
 * Counts Ctrl+C in a signal handler that shares two atomics with the normal code: the first signal
 * prints a notice and sets the worker's stop flag, a later one exits at once.
 */
#include "interrupts.h"

#include "workerfind.h"

#include <atomic>
#include <csignal>

#include <unistd.h>

namespace {

std::atomic<WorkerFind *> interruptedWorker{nullptr};
std::atomic<int> interrupts{0};

// A signal handler: lock-free atomics and write() only.
extern "C" void onInterrupt(int)
{
    if (interrupts.fetch_add(1) > 0)
        ::_exit(130);
    static const char text[] = "dupscan: stopping; press Ctrl+C again to quit at once\n";
    const ssize_t written = ::write(STDERR_FILENO, text, sizeof text - 1);
    static_cast<void>(written);
    if (WorkerFind *worker = interruptedWorker.load())
        worker->setStopFlag();
}

} // namespace

void catchInterrupts(WorkerFind *worker)
{
    // Stored before the handler is installed, so that the first signal already finds the worker.
    interruptedWorker = worker;
    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
}

bool interrupted()
{
    return interrupts.load() > 0;
}
