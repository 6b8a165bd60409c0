#ifndef RENAMENOREPLACE_H
#define RENAMENOREPLACE_H

class QString;

// Renames from to to on the same volume, never replacing anything that holds
// the name to, and never copying: false when to is taken or the rename
// fails, with from left in place.
bool renameWithoutReplacing(const QString &from, const QString &to);

#endif
