#ifndef FILEIDENTITY_WIN_H
#define FILEIDENTITY_WIN_H

#include "fileidentity.h"

#include <QString>

// path as the wide calls take it: native separators, and the \\?\ form where
// it is too long for the plain one (folders stop 12 characters short of
// MAX_PATH), since the limit holds unless the system has long paths enabled.
QString systemPath(const QString &path);

// A file's status read through its handle, all but its volume's serial
// number: the volume's own query costs more than the rest together (under
// wine a call into another process), and every plain file of a folder lies
// on the folder's volume. index 0: the file system keeps no file index.
struct HandleStatus
{
    quint64 index = 0;
    qint64 size = 0;
    qint64 modifiedUnits = 0; // the last write, in 100 ns units since 1601
    bool directory = false;
};
bool statusOfHandle(void *handle, HandleStatus *status);

// A HANDLE of the existing file or folder at path, shared with every other
// opener as a reader must be (access and flags as CreateFileW takes them);
// null when it cannot be opened.
void *openShared(const QString &path, unsigned long access, unsigned long flags);

#endif
