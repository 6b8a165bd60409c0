#include "resultformat.h"

// POSIX streams write bytes as they are.
void writeBytesUnchanged(std::FILE *) {}
