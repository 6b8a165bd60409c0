#include "resultformat.h"

// POSIX streams write bytes as they are.
void writeBytesUnchanged(std::FILE *) {}

QByteArray textLinePath(const QString &path)
{
    return escapedPath(path.toUtf8());
}
