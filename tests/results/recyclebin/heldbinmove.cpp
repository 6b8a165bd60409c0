/*
 * Parks the thread that moves or restores a file inside the bin's hook until a test lets it go.
 * The constructor resets the state and installs the hook; the hook records every path and, for the
 * held one, waits on a condition variable that releaseHold signals. The state is file-wide because
 * the hook is a free function, so two HeldBinMove objects must not be in use at once.
 */
#include "heldbinmove.h"

#include "binmovehook.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Long enough for any machine, short enough that a fault shows as a failure.
constexpr auto holdAtMost = std::chrono::seconds(60);

std::mutex mutex;
std::condition_variable changed;
QString heldPath;
bool holding = false;
bool released = false;
bool boundReached = false;
QStringList seen;
qsizetype seenAtRelease = -1;

// Only the first release fixes the count, so a later one, such as the destructor's, leaves
// pathsAfterRelease as it was.
void releaseHold()
{
    const std::lock_guard<std::mutex> hold(mutex);
    if (!released)
        seenAtRelease = seen.size();
    released = true;
    changed.notify_all();
}

void hook(const QString &path)
{
    std::unique_lock<std::mutex> hold(mutex);
    seen << path;
    if (path != heldPath || released)
        return;
    holding = true;
    changed.notify_all();
    // The wait gives up the mutex, so isHolding and releaseHold can run meanwhile; the predicate
    // sends a spurious wakeup back to waiting.
    if (!changed.wait_for(hold, holdAtMost, [] { return released; }))
        boundReached = true;
    holding = false;
}

} // namespace

HeldBinMove::HeldBinMove(const QString &path, Kind kind)
{
    {
        const std::lock_guard<std::mutex> hold(mutex);
        heldPath = QFileInfo(path).absoluteFilePath();
        holding = released = boundReached = false;
        seen.clear();
        seenAtRelease = -1;
    }
    if (kind == Kind::Move)
        setBinMoveHook(&hook);
    else
        setBinRestoreHook(&hook);
}

HeldBinMove::~HeldBinMove()
{
    release();
    setBinMoveHook(nullptr);
    setBinRestoreHook(nullptr);
}

bool HeldBinMove::isHolding() const
{
    const std::lock_guard<std::mutex> hold(mutex);
    return holding;
}

bool HeldBinMove::waitUntilHolding(int msecs) const
{
    const QDeadlineTimer deadline(msecs);
    while (!isHolding() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return isHolding();
}

void HeldBinMove::release()
{
    releaseHold();
}

void HeldBinMove::releaseLater(int msecs)
{
    std::thread([msecs] {
        std::this_thread::sleep_for(std::chrono::milliseconds(msecs));
        releaseHold();
    }).detach();
}

bool HeldBinMove::timedOut() const
{
    const std::lock_guard<std::mutex> hold(mutex);
    return boundReached;
}

QStringList HeldBinMove::paths() const
{
    const std::lock_guard<std::mutex> hold(mutex);
    return seen;
}

QStringList HeldBinMove::pathsAfterRelease() const
{
    const std::lock_guard<std::mutex> hold(mutex);
    return seenAtRelease < 0 ? QStringList() : seen.mid(seenAtRelease);
}
