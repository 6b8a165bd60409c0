#ifndef RESULTFORMAT_H
#define RESULTFORMAT_H

#include "dupentry.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>

#include <cstdio>

enum class ResultFormat { Text, NulSeparated, Json };

// A path for a line of the text format: backslash, tab, newline and carriage
// return written as \\, \t, \n and \r, so that no name can start a line.
QByteArray escapedPath(const QByteArray &path);

// Lets every byte written to stream through as it is (Windows would turn
// "\n" into "\r\n"): binarystream_posix.cpp, binarystream_win.cpp.
void writeBytesUnchanged(std::FILE *stream);

// The path of a line of the text format, in UTF-8: escapedPath where a name
// may hold a line break; on Windows, where none can (nor a tab), the path as
// it is, so that its "\" separators read as the user knows them. In the
// same files.
QByteArray textLinePath(const QString &path);

// Writes the stored entries in one of the formats and remembers whether every
// byte reached the stream.
class ResultWriter
{
public:
    ResultWriter(std::FILE *stream, ResultFormat format);

    // summary is used by the JSON document only.
    void write(const QList<DupEntry> &results, const QJsonObject &summary);
    // False when a write or the final flush failed (a full disk, a closed pipe).
    bool succeeded() const { return ok; }
    // The errno of the first failed write, 0 when unknown.
    int failure() const { return error; }

private:
    void put(const QByteArray &bytes);
    void flushBuffer();

    std::FILE *stream;
    ResultFormat format;
    QByteArray buffer;
    bool ok = true;
    int error = 0;
};

#endif
