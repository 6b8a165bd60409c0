#ifndef FOLDERWALK_H
#define FOLDERWALK_H

#include "walkfilter.h"

#include <QString>
#include <QStringList>

// The plain folder walk, one toolkit call per question. It defines the order
// and the filters; the search itself uses the faster TreeWalk, which must
// produce the same paths.

// The kept files of folder and of the folders below it: the folder's own
// files first, then those of each sub-folder in pre-order.
QStringList collectFiles(const QString &folder, const WalkFilter &filter);

// The sub-folders the walk enters, in pre-order. A real folder is entered
// once, through the first path that reaches it, so link cycles end.
QStringList collectSubDirs(const QString &folder, const WalkFilter &filter);

#endif
