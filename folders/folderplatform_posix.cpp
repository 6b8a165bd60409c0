/*
 * Gives the folder rules' answers for platforms where folder names that differ in case stay
 * distinct.
 */
#include "folderplatform.h"
#include "folderrules.h"

bool folderNamesIgnoreCase()
{
    return false;
}

QStringList pseudoFileSystemFolders()
{
    return {QStringLiteral("/proc"), QStringLiteral("/sys"), QStringLiteral("/dev")};
}
