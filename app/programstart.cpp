#include "programstart.h"

#include "descriptors.h"
#include "writelimit.h"

void prepareProcess()
{
    raiseDescriptorLimit();
    failWritesPastFileSizeLimit();
}
