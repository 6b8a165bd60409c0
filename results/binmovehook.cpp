/*
 * Keeps one process-wide function that is called with a path, or nothing while none is set.
 */
#include "binmovehook.h"

#include <atomic>

namespace {
std::atomic<BinMoveHook> moveHook{nullptr};
} // namespace

void setBinMoveHook(BinMoveHook hook)
{
    moveHook.store(hook);
}

void runBinMoveHook(const QString &path)
{
    // Loaded once, so the pointer tested is the pointer called even if another thread replaces it.
    if (const BinMoveHook hook = moveHook.load(std::memory_order_relaxed))
        hook(path);
}
