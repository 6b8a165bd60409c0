#include "shellbinrecord.h"

#include <QtEndian>

namespace {

const qsizetype headerSize = 24;
// MAX_PATH units of version 1, the NUL among them.
const qsizetype fixedPathUnits = 260;
// The longest path Windows takes, in UTF-16 units, with its NUL.
const quint32 longestPathUnits = 32768;
const int longPathFrom = 260;

qint64 numberAt(const QByteArray &content, qsizetype at)
{
    return qFromLittleEndian<qint64>(content.constData() + at);
}

// The units up to the first NUL, none when there is no NUL among them.
std::optional<QString> pathOfUnits(const QByteArray &content, qsizetype at, qsizetype units)
{
    QString path;
    path.reserve(units);
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t unit = qFromLittleEndian<quint16>(content.constData() + at + 2 * i);
        if (unit == 0)
            return path;
        path.append(QChar(unit));
    }
    return std::nullopt;
}

// Either separator as \, without the prefix of long paths: "\\?\C:\a" is
// "C:\a", "\\?\UNC\server\share" is "\\server\share".
QString plainWindowsPath(const QString &path)
{
    QString plain = path;
    plain.replace(QLatin1Char('/'), QLatin1Char('\\'));
    if (plain.startsWith(QLatin1String("\\\\?\\UNC\\"), Qt::CaseInsensitive))
        return QLatin1String("\\\\") + plain.mid(8);
    if (plain.startsWith(QLatin1String("\\\\?\\")) || plain.startsWith(QLatin1String("\\??\\")))
        return plain.mid(4);
    return plain;
}

} // namespace

std::optional<ShellBinRecord> parseShellBinRecord(const QByteArray &content)
{
    if (content.size() < headerSize)
        return std::nullopt;
    ShellBinRecord record;
    record.version = numberAt(content, 0);
    record.size = numberAt(content, 8);
    record.deletedAt = numberAt(content, 16);
    std::optional<QString> path;
    if (record.version == 1) {
        if (content.size() < headerSize + 2 * fixedPathUnits)
            return std::nullopt;
        path = pathOfUnits(content, headerSize, fixedPathUnits);
    } else if (record.version == 2) {
        if (content.size() < headerSize + 4)
            return std::nullopt;
        const quint32 units = qFromLittleEndian<quint32>(content.constData() + headerSize);
        if (units == 0 || units > longestPathUnits
            || content.size() < headerSize + 4 + 2 * qsizetype(units))
            return std::nullopt;
        path = pathOfUnits(content, headerSize + 4, units);
        // The count includes the NUL: a path that ends before it is another
        // record's count.
        if (path && path->size() != qsizetype(units) - 1)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (!path || path->isEmpty())
        return std::nullopt;
    record.originalPath = *path;
    return record;
}

QString shellBinRecordPath(const QString &pathInBin)
{
    const qsizetype slash =
        qMax(pathInBin.lastIndexOf(QLatin1Char('/')), pathInBin.lastIndexOf(QLatin1Char('\\')));
    const qsizetype name = slash + 1;
    if (pathInBin.mid(name, 2).compare(QLatin1String("$R"), Qt::CaseInsensitive) != 0)
        return QString();
    QString record = pathInBin;
    record[name + 1] = QLatin1Char('I');
    return record;
}

bool sameWindowsPath(const QString &a, const QString &b)
{
    return plainWindowsPath(a).compare(plainWindowsPath(b), Qt::CaseInsensitive) == 0;
}

QString extendedLengthPath(const QString &path)
{
    const QString plain = plainWindowsPath(path);
    if (plain.size() < longPathFrom)
        return plain;
    if (plain.startsWith(QLatin1String("\\\\")))
        return QLatin1String("\\\\?\\UNC\\") + plain.mid(2);
    return QLatin1String("\\\\?\\") + plain;
}
