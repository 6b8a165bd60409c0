/*
 * Gives the macOS answers to the folder rules: folder names are compared without regard to case.
 */
#include "folderplatform.h"
#include "folderrules.h"

bool folderNamesIgnoreCase()
{
    return true;
}

QStringList pseudoFileSystemFolders()
{
    return {QStringLiteral("/proc"), QStringLiteral("/sys"), QStringLiteral("/dev")};
}
