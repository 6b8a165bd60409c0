/*
 * Turns the flat list of stored entries into text lines, NUL-separated records or one JSON
 * document, and sends the bytes to a stream. write() passes everything through put(), which
 * gathers it in a buffer that flushBuffer() empties into the stream. The first failure is latched
 * in ok and error, and nothing more is written after it.
 */
#include "resultformat.h"

#include "pathform.h"
#include "resultsjson.h"

#include <QJsonDocument>

#include <cerrno>

namespace {

// The groups of stored entries: each head starts one.
QList<ResultGroupPaths> groupsOfEntries(const QList<DupEntry> &entries)
{
    QList<ResultGroupPaths> groups;
    for (const DupEntry &entry : entries) {
        // A list that does not begin with a head still gets a group, as last() needs one. Entries
        // H, M, H, M, M become groups of 2 and 3.
        if (entry.isFirst || groups.isEmpty())
            groups.append(ResultGroupPaths());
        groups.last().paths.append(entry.path);
        groups.last().files.append(ResultFile{entry.size, entry.mtime, entry.links});
    }
    return groups;
}

} // namespace

QByteArray escapedPath(const QByteArray &path)
{
    QByteArray out;
    out.reserve(path.size());
    for (const char c : path) {
        switch (c) {
        case '\\':
            out.append("\\\\");
            break;
        case '\t':
            out.append("\\t");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        default:
            out.append(c);
        }
    }
    return out;
}

ResultWriter::ResultWriter(std::FILE *stream, ResultFormat format)
    : stream(stream)
    , format(format)
{
    writeBytesUnchanged(stream);
}

void ResultWriter::write(const QList<DupEntry> &results, const QJsonObject &summary)
{
    if (format == ResultFormat::Json) {
        const QJsonObject document = resultsDocument(groupsOfEntries(results), summary);
        put(QJsonDocument(document).toJson(QJsonDocument::Indented));
    } else {
        const bool nul = format == ResultFormat::NulSeparated;
        for (const DupEntry &entry : results) {
            // UTF-8 on every platform, never the 8-bit code page of Windows.
            const QString path = shownPath(entry.path);
            put(entry.isFirst ? "H\t" : "M\t");
            put(nul ? path.toUtf8() : textLinePath(path));
            // Built by count, because the literal "\0" would convert to an empty array.
            put(nul ? QByteArray(1, '\0') : QByteArray("\n"));
        }
    }
    flushBuffer();
    // fwrite() may only have filled the stream's own buffer, so a full disk can show first at this
    // fflush().
    if (ok && (std::fflush(stream) != 0 || std::ferror(stream))) {
        ok = false;
        error = errno;
    }
}

void ResultWriter::put(const QByteArray &bytes)
{
    buffer.append(bytes);
    if (buffer.size() >= (1 << 20))
        flushBuffer();
}

void ResultWriter::flushBuffer()
{
    if (ok && !buffer.isEmpty()
        && std::fwrite(buffer.constData(), 1, size_t(buffer.size()), stream)
            != size_t(buffer.size())) {
        ok = false;
        error = errno;
    }
    // Emptied after a failure too, so that later results do not pile up in memory.
    buffer.clear();
}
