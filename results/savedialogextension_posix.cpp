/*
 * Reports that the dialog here adds no second extension.
 */
#include "savedialogextension.h"

bool saveDialogAddsExtension()
{
    return false;
}
