#ifndef FIXTURETREE_H
#define FIXTURETREE_H

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Makes the folders root/0 .. root/(folders - 1) and then each entry, in order:
//   "0/s/a=text"   a file holding text (parent folders made as needed)
//   "0/s/"         an empty folder
//   "1/b=@0/s/a"   a hard link to an entry made before
//   "1/l=->0/s"    a symbolic link to an entry made before (file or folder)
// Since listing order is the file system's, a folder that is to give a known
// order holds at most one file and one sub-folder. Returns the top folders.
QStringList buildFixture(const QString &root, int folders, const QStringList &entries, QString *error);

struct RandomTree
{
    QStringList topFolders;
    int files = 0;
};

// A small tree drawn from seed: a few top folders with nested sub-folders;
// sets of equal files, files of the same size that differ in one byte (first,
// last, middle or near a block boundary), empty files, names that recur across
// folders and differ only in case, the odd hidden, .lnk or .tmp file, hard
// links and symbolic links to files, and some back-dated modification times.
RandomTree buildRandomTree(const QString &root, quint32 seed);

// A flatter, bigger tree for the hand-off: pairs sets of 2 and triples sets of
// 3 equal files spread over folders top folders (and a sub-folder of each),
// plus as many singles and same-size near misses that match nothing. Searched
// by digest with depthAll in compAll mode it stores 2 * pairs + 3 * triples
// entries. Names are unique.
RandomTree buildGroupTree(const QString &root, quint32 seed, int pairs, int triples, int folders);

#endif
