#ifndef RECYCLEBIN_H
#define RECYCLEBIN_H

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// A file that moveToRecycleBin sent to the bin: enough to put it back.
struct BinnedFile
{
    QString originalPath; // absolute, as given
    QString pathInBin;    // where it lies in the bin, when the platform says so
    QString realFolder;   // the folder it left, links resolved, at the time of the move
};

// Moves the regular file at path into the platform's recycle bin, where the
// user can restore it. True only when it is there with the bin's record of
// where it came from; otherwise the file stays where it was. The only way
// the program disposes of a file: it never copies and deletes, and never
// deletes. Ends in bounded time either way. whyNot, when the file stayed,
// says why as the user reads it: the system's reason where it gave one.
bool moveToRecycleBin(const QString &path, BinnedFile *binned = nullptr, QString *whyNot = nullptr);

// moveToRecycleBin for each of paths, in order; an element of the result
// (and of binned) for each path. The bin's records of a batch are made
// durable together before any of its files moves, so that a power cut
// never leaves a file in the bin without its whole record, at the cost of
// one flush per batch instead of one per file. mayMove, when given, is asked
// on the calling thread right before each file is moved, with its index in
// paths: false leaves that file where it is (its record goes) and the batch
// goes on with the next. whyNot holds an element for each path: why it
// stayed, empty for a file that went or that the gate kept.
using BinMoveGate = std::function<bool(qsizetype index)>;
QList<bool> moveAllToRecycleBin(const QStringList &paths, QList<BinnedFile> *binned = nullptr,
                                const BinMoveGate &mayMove = {}, QStringList *whyNot = nullptr);

// Whether restoreFromRecycleBin is built for this platform.
bool canRestoreFromRecycleBin();

enum class RestoreOutcome {
    Restored,
    PlaceTaken,     // something holds the original name now: left in the bin
    NotInBin,       // the bin no longer holds it as a regular file (or link)
    RecordMismatch, // the bin's record of it names another place, or none
    Failed,         // its folder is gone or is another one now, or the rename was refused
};

// Puts the file that moveToRecycleBin sent back where it was: only into the
// very folder it left (never through a link that has replaced it), only
// where the bin's own record names, and never over what holds its name now.
// The bin's record goes once the file is back.
RestoreOutcome restoreFromRecycleBin(const BinnedFile &binned);

#endif
