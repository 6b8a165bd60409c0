#ifndef FOLDERWALK_H
#define FOLDERWALK_H

#include "walkfilter.h"

#include <QString>
#include <QStringList>

// The plain folder walk, one toolkit call per question, kept beside the tests
// as the reference: it defines the order and the filters, and the search's
// own faster TreeWalk must produce the same paths.

// A folder path, "/", then an entry name: the form of every path a search
// produces.
QString joinPath(const QString &folder, const QString &name);

// The kept files of folder and of the folders below it: the folder's own
// files first, then those of each sub-folder in pre-order.
QStringList collectFiles(const QString &folder, const WalkFilter &filter);

// The sub-folders the walk enters, in pre-order. A real folder is entered
// once, through the first path that reaches it, so link cycles end.
QStringList collectSubFolders(const QString &folder, const WalkFilter &filter);

// The walk's tests of one entry, in the same plain style: true when the
// sub-folder is not to be entered, the file left out, or either transient
// (gone, or born a moment ago).
bool skipFolder(const QString &path, const WalkFilter &filter);
bool skipFile(const QString &path, const WalkFilter &filter);
bool isFlashFolder(const QString &path);
bool isFlashFile(const QString &path);

#endif
