#ifndef TRASHEDFILE_H
#define TRASHEDFILE_H

#include <QString>
#include <QStringList>

// What a freedesktop trash folder holds, as a file manager would read it.
struct TrashedFile
{
    QString nameInBin;     // entry of files/
    QString originalPath;  // Path= of its info/<name>.trashinfo, decoded
};

// Every entry of trashFolder/files whose info entry exists and names a path;
// an entry without a readable info entry is listed with an empty path.
QList<TrashedFile> trashedFiles(const QString &trashFolder);

// Entries of a folder (files and folders, hidden ones included); empty when
// the folder does not exist.
QStringList folderEntries(const QString &folder);

// Puts a trashed file back where its info entry says, as "restore" does.
bool restoreTrashedFile(const QString &trashFolder, const TrashedFile &file);

#endif
