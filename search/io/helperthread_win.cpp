/*
 * Each helper is a std::thread in a heap object, which startHelper hands out and joinHelper must
 * take back exactly once.
 */
#include "helperthread.h"

#include <new>
#include <system_error>
#include <thread>

struct HelperThread
{
    std::thread thread;
};

HelperThread *startHelper(const std::function<void()> *task)
{
    try {
        // Only the pointer is captured, so the function must outlive the thread.
        return new HelperThread{std::thread([task] { (*task)(); })};
    } catch (const std::system_error &) {
        return nullptr;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

void joinHelper(HelperThread *helper)
{
    helper->thread.join();
    delete helper;
}
