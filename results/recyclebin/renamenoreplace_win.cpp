#include "renamenoreplace.h"

#include "shellbinrecord.h"

#include <QString>

#include <qt_windows.h>

bool renameWithoutReplacing(const QString &from, const QString &to)
{
    // Without MOVEFILE_REPLACE_EXISTING or MOVEFILE_COPY_ALLOWED the move
    // fails on a taken name and never copies; the long form reaches past
    // 259 characters.
    const QString source = extendedLengthPath(from);
    const QString target = extendedLengthPath(to);
    return ::MoveFileExW(reinterpret_cast<const wchar_t *>(source.utf16()),
                         reinterpret_cast<const wchar_t *>(target.utf16()), 0)
        != 0;
}
