#ifndef TRASHLOCATION_H
#define TRASHLOCATION_H

#include <QString>

// Where the freedesktop.org trash of a file lies (POSIX only).

struct TrashFolder
{
    QString path; // holds files/ and info/; empty when there is none to use
    QString top;  // what the records' Path= is relative to; empty for the home trash
};

// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share: the base
// directory rules say to ignore a relative value.
QString dataHomeFolder();

// The trash a file in realFolder (a path without links) goes to, with its
// files/ and info/ made when missing: the home trash when the folder is on
// its file system, else the trash at the top of the folder's mount
// ($topdir/.Trash/$uid when an administrator made $topdir/.Trash, else
// $topdir/.Trash-$uid). No path when none can be used, as files never cross
// file systems.
TrashFolder trashFolderFor(const QString &realFolder);

// The trash whose files/ holds pathInBin, when it is one of those above; no
// path otherwise. Found from the bin alone, so also when the folder the file
// came from is gone.
TrashFolder trashFolderHolding(const QString &pathInBin);

#endif
