#ifndef DUPENTRY_H
#define DUPENTRY_H

#include "fileidentity.h"

#include <QMetaType>
#include <QString>
#include <QtGlobal>

// One stored file of a duplicate group in the worker's results list.
struct DupEntry
{
    QString path;
    qint64 mtime = 0; // whole seconds since the epoch; 32 bits end in 2038
    bool isFirst = false;
    // Always 0: entries are taken by position (WorkerFind::entriesFrom), not
    // marked one by one; kept so that the record keeps its fields.
    qint32 delivered = 0;
    // The size the search saw, -1 where unknown: a file is disposed of
    // only while it still has this size and mtime, and this identity where
    // the file system gave one.
    qint64 size = -1;
    FileIdentity identity;
    // The names the file has (its hard links) as the search saw them: a
    // file with more than one name frees no space when one goes to the bin.
    qint32 links = 1;
    // The path is a symbolic link (or shortcut) to the file, not the file.
    bool isSymbolicLink = false;
};

// One entry handed to the window, with the row it is to be inserted at.
struct DupBatchEntry
{
    qint32 row = 0;
    DupEntry entry;
};

// The value carried by WorkerFind::signalRet: "progress" or "End Signal".
struct MysignalRetType
{
    QString type;
    QString msg;
};

Q_DECLARE_METATYPE(DupEntry)
Q_DECLARE_METATYPE(MysignalRetType)

#endif
