#ifndef FILEENTRY_H
#define FILEENTRY_H

#include "dupentry.h"

#include <QString>

// What the search would have stored for the file at path: its size,
// modification time and identity as they are now.
DupEntry entryOfFile(const QString &path, bool isFirst);

// The ways a file can change after the search, each a row of a test table:
// "appended" (written to), "mtime" (its time set back), "replaced" (another
// file of the same size and time in its place: only its identity tells),
// "gone", "folder" (a folder in its place).
void addChangesAfterSearch();
// Makes the change to the file at path; what is then there (the old content
// for "mtime", the new for "appended" and "replaced"; null otherwise) is put
// in *content. False when it could not be made.
bool changeAfterSearch(const QString &path, const QString &change, QByteArray *content);

#endif
