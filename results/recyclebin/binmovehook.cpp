/*
 * Keeps two independent process-wide callbacks, one per direction, and runs each on the caller's
 * thread.
 */
#include "binmovehook.h"

#include <atomic>

namespace {
std::atomic<BinMoveHook> moveHook{nullptr};
std::atomic<BinMoveHook> restoreHook{nullptr};
} // namespace

void setBinMoveHook(BinMoveHook hook)
{
    moveHook.store(hook);
}

void runBinMoveHook(const QString &path)
{
    // Loaded once, so a hook cleared meanwhile cannot become null between test and call.
    if (const BinMoveHook hook = moveHook.load(std::memory_order_relaxed))
        hook(path);
}

void setBinRestoreHook(BinMoveHook hook)
{
    restoreHook.store(hook);
}

void runBinRestoreHook(const QString &path)
{
    if (const BinMoveHook hook = restoreHook.load(std::memory_order_relaxed))
        hook(path);
}
