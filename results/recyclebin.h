#ifndef RECYCLEBIN_H
#define RECYCLEBIN_H

class QString;

// Moves the regular file at path into the platform's recycle bin, where the
// user can restore it. True only when it is there; otherwise the file stays
// where it was. The only way the program disposes of a file: it never copies
// and deletes, and never deletes. On success, pathInBin (when given) is where
// the file now lies, when the platform says so.
bool moveToRecycleBin(const QString &path, QString *pathInBin = nullptr);

// Whether restoreFromRecycleBin is built for this platform.
bool canRestoreFromRecycleBin();

enum class RestoreOutcome {
    Restored,
    PlaceTaken,     // something holds the original name now: left in the bin
    NotInBin,       // the bin no longer holds it as a regular file
    RecordMismatch, // the bin's record of it names another place, or none
    Failed,         // the rename was refused
};

// Puts the file that moveToRecycleBin left at pathInBin back at
// originalPath, which must be the place the bin's own record names; never
// replaces what holds that name now. The bin's record goes once the file is
// back.
RestoreOutcome restoreFromRecycleBin(const QString &pathInBin, const QString &originalPath);

#endif
