#ifndef RENAMENOREPLACE_H
#define RENAMENOREPLACE_H

class QString;

// Renames from to to on the same volume, never replacing anything that holds
// the name to, and never copying: false when to is taken or the rename
// fails, with from left in place.
bool renameWithoutReplacing(const QString &from, const QString &to);

// POSIX only: the same between names relative to open folders (AT_FDCWD for
// the working folder), so that a folder swapped for a link meanwhile is not
// followed. errno tells why it failed (EEXIST: the name is taken).
bool renameAtWithoutReplacing(int fromFolder, const char *from, int toFolder, const char *to);

#endif
