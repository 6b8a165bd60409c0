/*
 * Keeps one process-wide hook that setFileShowHook replaces and fileShowHooked consults; while it
 * is empty, *answer stays untouched.
 */
#include "fileshow.h"

#include "fileshowhook.h"

namespace {

FileShowHook &hook()
{
    static FileShowHook stored;
    return stored;
}

} // namespace

void setFileShowHook(FileShowHook replacement)
{
    hook() = std::move(replacement);
}

bool fileShowHooked(const QString &file, bool *answer)
{
    if (!hook())
        return false;
    *answer = hook()(file);
    return true;
}
