#ifndef FILESHOW_H
#define FILESHOW_H

#include <QString>

#include <functional>

class QObject;

// Asks the system's file manager to open the file's folder with the file
// selected: Explorer on Windows, the session's org.freedesktop.FileManager1
// on Linux. False when there is no one to ask, and nothing happened. A file
// manager that answers later that it cannot runs `refused` on this thread,
// unless `context` is gone by then. One file per platform.
bool showInFileManager(const QString &file, QObject *context, std::function<void()> refused);

// Where tests stand in for the file manager, which would open windows:
// when set, showInFileManager asks it instead and returns its answer.
using FileShowHook = std::function<bool(const QString &file)>;
void setFileShowHook(FileShowHook hook);

#endif
