#ifndef FILEFACTS_H
#define FILEFACTS_H

#include <QString>
#include <QtGlobal>

// Birth time, modification time (whole seconds since the epoch) and size.
struct FileFacts
{
    qint64 createTime = 0;
    qint64 editTime = 0;
    qint64 size = 0;
};

FileFacts fileFacts(const QString &path);

#endif
