#ifndef HELDBINMOVE_H
#define HELDBINMOVE_H

#include <QString>
#include <QStringList>

// A disk that holds one file's move to the bin (or its way back) for as long
// as a test wants: the bin's hook waits, on the thread that moves, until the
// test releases it. Every path that reaches the hook is recorded. A hold
// that nobody releases ends after a bound, and says so, so that a test of a
// window that waits for the disk fails instead of hanging.
class HeldBinMove
{
public:
    enum class Kind { Move, Restore };

    // Holds the move (or restore) of path from now on.
    HeldBinMove(const QString &path, Kind kind = Kind::Move);
    // Releases a hold still on, and takes the hook away.
    ~HeldBinMove();
    HeldBinMove(const HeldBinMove &) = delete;
    HeldBinMove &operator=(const HeldBinMove &) = delete;

    // The move of the held path is waiting in the hook now.
    bool isHolding() const;
    // Waits, serving the event loop, until it is.
    bool waitUntilHolding(int msecs = 30000) const;
    void release();
    // Released from another thread after msecs: for a test whose thread
    // itself waits for the move.
    void releaseLater(int msecs);
    // The hold ended by its bound, not by release().
    bool timedOut() const;
    // The paths that reached the hook, in order, and those after release().
    QStringList paths() const;
    QStringList pathsAfterRelease() const;
};

#endif
