#ifndef RECYCLEBIN_H
#define RECYCLEBIN_H

class QString;

// Moves the regular file at path into the platform's recycle bin, where the
// user can restore it. True only when it is there; otherwise the file stays
// where it was. The only way the program disposes of a file: it never copies
// and deletes, and never deletes.
bool moveToRecycleBin(const QString &path);

#endif
