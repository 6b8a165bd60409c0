/*
 * Counts Ctrl+C and Ctrl+Break in a console handler, sharing two atomics with the other threads:
 * the first press stops the worker, the next ends the process.
 */
#include "interrupts.h"

#include "workerfind.h"

#include <atomic>
#include <cstdio>

#include <windows.h>

namespace {

std::atomic<WorkerFind *> interruptedWorker{nullptr};
std::atomic<int> interrupts{0};

// Runs on a thread the console makes for it.
BOOL WINAPI onControl(DWORD type)
{
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT)
        return FALSE;
    if (interrupts.fetch_add(1) > 0)
        ExitProcess(130);
    std::fputs("dupscan: stopping; press Ctrl+C again to quit at once\n", stderr);
    if (WorkerFind *worker = interruptedWorker.load())
        worker->setStopFlag();
    // TRUE keeps the default handler from ending the process at the first press.
    return TRUE;
}

} // namespace

void catchInterrupts(WorkerFind *worker)
{
    interruptedWorker = worker;
    SetConsoleCtrlHandler(onControl, TRUE);
}

bool interrupted()
{
    return interrupts.load() > 0;
}
