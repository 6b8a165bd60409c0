#include "renamenoreplace.h"

#include <QString>

#include <qt_windows.h>

bool renameWithoutReplacing(const QString &from, const QString &to)
{
    // Without MOVEFILE_REPLACE_EXISTING or MOVEFILE_COPY_ALLOWED the move
    // fails on a taken name and never copies.
    return ::MoveFileExW(reinterpret_cast<const wchar_t *>(from.utf16()),
                         reinterpret_cast<const wchar_t *>(to.utf16()), 0)
        != 0;
}
