#ifndef CONTENTREADER_H
#define CONTENTREADER_H

#include <QByteArray>
#include <QtGlobal>

#include <atomic>

struct SearchCounters;

// Reads file content for the digest stages, in large pieces, polling the
// stop flag between pieces. One reader per thread: it owns its buffer.
class ContentReader
{
public:
    enum class Outcome { Done, Unreadable, Stopped };

    ContentReader(const std::atomic<bool> &stop, SearchCounters *counters);

    // A cheap fingerprint of equal-sized files: of the whole content when
    // small, else of its first and last pieces. Equal files give equal
    // samples; unequal ones usually differ.
    Outcome sample(const QByteArray &utf8Path, qint64 size, quint64 *hash);

    // The MD5 of the whole content, from the first byte to the end.
    Outcome md5(const QByteArray &utf8Path, QByteArray *digest);

    static constexpr qint64 wholeSampleLimit = 32 * 1024;
    static constexpr qint64 edgeSampleSize = 8 * 1024;

private:
    const std::atomic<bool> &stop;
    SearchCounters *counters;
    QByteArray buffer;
};

#endif
