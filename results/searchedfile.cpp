#include "searchedfile.h"

#include "pathstatus.h"

bool isStillAsSearched(const DupEntry &entry)
{
    // Reached as the search reached it, also past the length of one call.
    const PathStatus status = pathStatus(entry.path);
    if (entry.size < 0 || !status.isFile() || status.size != entry.size)
        return false;
    // Whole seconds truncated toward zero, as the search takes them.
    if (status.modifiedMsecs / 1000 != qint64(entry.mtime))
        return false;
    // Another file renamed into its place can keep the size and the time.
    return !entry.identity.valid || status.identity == entry.identity;
}
