#include "filefacts.h"

#include <QDateTime>
#include <QFileInfo>

FileFacts fileFacts(const QString &path)
{
    const QFileInfo info(path);
    const QDateTime modified = info.fileTime(QFileDevice::FileModificationTime);
    QDateTime birth = info.fileTime(QFileDevice::FileBirthTime);
    // No recorded birth time: the modification time is the best stand-in,
    // where an invalid time would show as 1970.
    if (!birth.isValid())
        birth = modified;
    FileFacts facts;
    facts.createTime = birth.toMSecsSinceEpoch() / 1000;
    facts.editTime = modified.toMSecsSinceEpoch() / 1000;
    facts.size = info.isFile() ? info.size() : 0;
    return facts;
}
