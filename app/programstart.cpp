/*
 * Applies two process-wide limit settings in turn, before QApplication is constructed.
 */
#include "programstart.h"

#include "descriptorlimit.h"
#include "writelimit.h"

void prepareProcess()
{
    raiseDescriptorLimit();
    failWritesPastFileSizeLimit();
}
