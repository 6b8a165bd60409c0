#include "procmemory.h"

#include <QByteArray>
#include <QList>
#include <QFile>

#include <malloc.h>

namespace {

qint64 statusKiB(const QByteArray &key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // /proc files report a size of 0: read to the end, not up to a size.
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith(key)) {
            bool ok = false;
            const qint64 kib = line.mid(key.size()).trimmed().split(' ').value(0).toLongLong(&ok);
            return ok ? kib : -1;
        }
    }
    return -1;
}

qint64 statusBytes(const QByteArray &key)
{
    const qint64 kib = statusKiB(key);
    return kib < 0 ? -1 : kib * 1024;
}

} // namespace

namespace ProcMemory {

qint64 residentBytes()
{
    return statusBytes("VmRSS:");
}

qint64 anonymousResidentBytes()
{
    return statusBytes("RssAnon:");
}

qint64 peakResidentBytes()
{
    return statusBytes("VmHWM:");
}

bool resetPeak()
{
    // Writing 5 to clear_refs resets the peak resident set (Linux 4.0 on).
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

qint64 heapInUseBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

void releaseFreeMemory()
{
    malloc_trim(0);
}

} // namespace ProcMemory
