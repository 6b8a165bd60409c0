#ifndef FILEENTRY_H
#define FILEENTRY_H

#include "dupentry.h"

#include <QString>

// What the search would have stored for the file at path: its size and
// modification time as they are now.
DupEntry entryOfFile(const QString &path, bool isFirst);

#endif
