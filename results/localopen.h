#ifndef LOCALOPEN_H
#define LOCALOPEN_H

#include <QList>

class QAction;
class QObject;
class QPoint;
class QString;

// Opens an existing regular file with the desktop's default application,
// otherwise shows the notice "文件不存在"; says so when the desktop cannot.
void openLocalFile(const QString &path);
// Shows an existing folder in the desktop's file manager, otherwise shows the
// notice "文件夹不存在"; says so when the desktop cannot.
void openLocalFolder(const QString &path);

// "打开文件夹": the folder of an existing file with the file selected, where
// the file manager can be asked to; otherwise, or when it answers that it
// cannot, openLocalFolder(folderToOpenFor(path)). The answer comes later:
// nothing is done with it once context is gone.
void openFolderShowing(const QString &path, QObject *context);

// What "打开文件夹" opens for a results path: the folder of an existing
// regular file, an existing folder itself, and for a path that is gone the
// folder that held it.
QString folderToOpenFor(const QString &path);

// Runs a parentless menu holding "打开文件夹", then after a separator the
// further actions, at globalPos until the user picks or dismisses it; true
// when "打开文件夹" was picked. A further action picked triggers itself. An
// item triggered by other means than a click (an assistive tool's press)
// counts as picked too, and closes the menu as a click does.
bool runOpenFolderMenu(const QPoint &globalPos, const QList<QAction *> &furtherActions = {});

#endif
