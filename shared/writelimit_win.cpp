#include "writelimit.h"

// Windows has no file-size limit of the process, nor its signal.
void failWritesPastFileSizeLimit() {}
