#ifndef FOLDERPLATFORM_H
#define FOLDERPLATFORM_H

#include <QStringList>

// What the folder rules take from the platform; one file per platform,
// chosen by the build; folderNamesIgnoreCase() of folderrules.h is there too.

// The folders of the kernel's pseudo file systems, whose entries are kernel
// state, not user files; none where there are none.
QStringList pseudoFileSystemFolders();

#endif
