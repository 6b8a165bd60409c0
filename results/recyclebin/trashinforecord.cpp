/*
 * Turns a path and a time into the text of a trash record, and gets the possible paths back out of
 * such a text.
 */
#include "trashinforecord.h"

#include <QFile>
#include <QList>

QByteArray trashInfoRecord(const QByteArray &path, const QDateTime &deletedAt)
{
    // Slashes are kept, so "/a b/5%" becomes "/a%20b/5%25". Nineteen characters are just
    // yyyy-MM-ddTHH:mm:ss; whatever may follow the seconds is dropped.
    return "[Trash Info]\nPath=" + path.toPercentEncoding("/")
        + "\nDeletionDate=" + deletedAt.toLocalTime().toString(Qt::ISODate).left(19).toLatin1()
        + "\n";
}

QStringList recordedPathReadings(const QByteArray &content)
{
    const QList<QByteArray> lines = content.split('\n');
    if (lines.isEmpty() || lines.first().trimmed() != "[Trash Info]")
        return {};
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        // Another group: Path= of ours must come before it.
        if (line.startsWith('['))
            break;
        if (!line.startsWith("Path="))
            continue;
        const QByteArray value = line.mid(5);
        if (value.isEmpty())
            return {};
        // "A%20B" gives "A B", then "A%20B"; a value that decodes to itself gives one reading.
        QStringList readings = {QFile::decodeName(QByteArray::fromPercentEncoding(value))};
        const QString raw = QFile::decodeName(value);
        if (!readings.contains(raw))
            readings << raw;
        return readings;
    }
    return {};
}
