#ifndef BINMOVEHOOK_H
#define BINMOVEHOOK_H

#include <QString>

// Where tests stand in for another program that changes a file between the
// bin's check of it and its move, which a temporary folder cannot time.
// Unset, it costs each move one relaxed load.

using BinMoveHook = void (*)(const QString &path);
// Called with the file's absolute path just before it is renamed into the
// bin; null for none.
void setBinMoveHook(BinMoveHook hook);
void runBinMoveHook(const QString &path);
// The same for a file taken back: called with the path it goes back to,
// before anything of it is looked at, as a slow disk would hold it.
void setBinRestoreHook(BinMoveHook hook);
void runBinRestoreHook(const QString &path);

#endif
