#include "descriptors.h"

#include <climits>

// Windows sets no limit on the handles a process holds that a search could
// reach.

void raiseDescriptorLimit() {}

int freeDescriptors()
{
    return INT_MAX / 2;
}
