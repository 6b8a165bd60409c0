/*
 * Reads a trash folder straight from its files/ and info/ folders, without the bin's own code,
 * pairing each entry with the record of the same name, and can move an entry back by that record.
 */
#include "trashedfile.h"

#include <QDir>
#include <QFile>
#include <QUrl>

QList<TrashedFile> trashedFiles(const QString &trashFolder)
{
    QList<TrashedFile> found;
    for (const QString &name : folderEntries(trashFolder + "/files")) {
        TrashedFile entry{name, QString()};
        QFile info(trashFolder + "/info/" + name + ".trashinfo");
        if (info.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> lines = info.readAll().split('\n');
            const bool hasHeader = !lines.isEmpty() && lines.first() == "[Trash Info]";
            for (const QByteArray &line : lines) {
                if (hasHeader && line.startsWith("Path="))
                    entry.originalPath = QUrl::fromPercentEncoding(line.mid(5));
            }
        }
        found << entry;
    }
    return found;
}

QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                      | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

bool restoreTrashedFile(const QString &trashFolder, const TrashedFile &file)
{
    // An empty path means that no usable record was found, so there is nowhere to restore to.
    if (file.originalPath.isEmpty() || QFile::exists(file.originalPath))
        return false;
    // The record goes only after the rename has worked, so a failed move keeps it.
    return QDir().rename(trashFolder + "/files/" + file.nameInBin, file.originalPath)
        && QFile::remove(trashFolder + "/info/" + file.nameInBin + ".trashinfo");
}
