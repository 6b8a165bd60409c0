#ifndef LOCALOPEN_H
#define LOCALOPEN_H

class QPoint;
class QString;

// Opens an existing regular file with the desktop's default application,
// otherwise shows the notice "文件不存在".
void openLocalFile(const QString &path);
// Shows an existing folder in the desktop's file manager, otherwise shows the
// notice "文件夹不存在".
void openLocalFolder(const QString &path);

// What "打开文件夹" opens for a results path: the folder of an existing
// regular file, otherwise the path itself.
QString folderToOpenFor(const QString &path);

// Runs a parentless menu holding "打开文件夹" at globalPos until the user picks
// or dismisses it; true when the action was picked.
bool runOpenFolderMenu(const QPoint &globalPos);

#endif
