#ifndef FOLDERRULES_H
#define FOLDERRULES_H

#include <QString>
#include <QStringList>

// True when one folder is the other or lies inside it, compared by whole path
// components ("D:/Photo" and "D:/Photos" are not nested).
bool isNestedPath(QString first, QString second, bool ignoreCase);

// Whether folder names that differ only in case name one folder on this
// platform's usual file systems: yes on Windows and macOS, no elsewhere. By
// platform, not by volume: a case-sensitive volume on macOS or a FAT stick on
// Linux is the exception. Should one folder be listed under two spellings
// there, the search still reads each file once, by its identity.
bool folderNamesIgnoreCase();

// Why `chosen` may not join `dirPaths`, as the notice text to show, or an
// empty string when it may. `root` is the system drive's root
// (QDir::rootPath() in the program); nesting ignores case when `ignoreCase`
// (folderNamesIgnoreCase() in the program).
QString folderRefusal(const QString &chosen, const QStringList &dirPaths, const QString &root,
                      bool ignoreCase);

#endif
