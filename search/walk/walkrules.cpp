/*
 * Reads one entry's type, times and size through QFileInfo into the plain record that judgeEntry
 * decides on.
 */
#include "walkrules.h"

#include <QDateTime>
#include <QFileInfo>

EntryStatus toolkitEntryStatus(const QFileInfo &info)
{
    // A broken link fails all three tests below, so its type stays Missing and it counts as
    // unlisted.
    EntryStatus status;
    if (info.isFile())
        status.type = EntryStatus::Type::File;
    else if (info.isDir())
        status.type = EntryStatus::Type::Folder;
    else if (info.exists())
        status.type = EntryStatus::Type::Other;
    // The toolkit's listing shows only what it can tell a file or folder.
    status.listed = status.type != EntryStatus::Type::Missing;
    status.hidden = info.isHidden();
    const QDateTime birth = info.fileTime(QFileDevice::FileBirthTime);
    // birthMsecs has meaning only when this is true.
    status.hasBirth = birth.isValid();
    status.birthMsecs = birth.toMSecsSinceEpoch();
    status.modifiedMsecs = info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch();
    status.size = status.type == EntryStatus::Type::File ? info.size() : 0;
    return status;
}
