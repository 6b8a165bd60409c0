#ifndef FILEIDENTITY_WIN_H
#define FILEIDENTITY_WIN_H

#include "fileidentity.h"

#include <QString>

// The identity of a file already open, by its HANDLE.
FileIdentity fileIdentityOfHandle(void *handle);

// path as the wide calls take it: native separators, and the \\?\ form where
// it is too long for the plain one (folders stop 12 characters short of
// MAX_PATH), since the limit holds unless the system has long paths enabled.
QString systemPath(const QString &path);

#endif
