/*
 * Switches streams to binary and gives paths as UTF-8.
 */
#include "resultformat.h"

#include <fcntl.h>
#include <io.h>

void writeBytesUnchanged(std::FILE *stream)
{
    // Text mode would write \n as \r\n.
    _setmode(_fileno(stream), _O_BINARY);
}

QByteArray textLinePath(const QString &path)
{
    return path.toUtf8();
}
