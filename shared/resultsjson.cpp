#include "resultsjson.h"

#include "pathform.h"

#include <QDateTime>
#include <QJsonArray>

#include <cstdlib>

namespace {

QJsonArray shownPaths(const QStringList &paths)
{
    QJsonArray array;
    for (const QString &path : paths)
        array.append(shownPath(path));
    return array;
}

} // namespace

QString isoLocalTime(qint64 secsSinceEpoch)
{
    const QDateTime local = QDateTime::fromSecsSinceEpoch(secsSinceEpoch);
    const int offset = local.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    // Written out: the toolkit writes an offset of 0 as "Z".
    return local.toString(Qt::ISODate)
        + QStringLiteral("%1%2:%3")
              .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
              .arg(minutes / 60, 2, 10, QLatin1Char('0'))
              .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QJsonObject resultsDocument(const QList<ResultGroupPaths> &groups, const QJsonObject &summary)
{
    QJsonArray groupArray;
    for (const ResultGroupPaths &group : groups) {
        QJsonObject object{{"paths", shownPaths(group.paths)}};
        if (!group.files.isEmpty())
            object.insert(QStringLiteral("size"), double(group.files.first().size));
        QJsonArray files;
        for (qsizetype i = 0; i < group.paths.size() && i < group.files.size(); ++i) {
            const ResultFile &file = group.files[i];
            files.append(QJsonObject{{"path", shownPath(group.paths[i])},
                                     {"size", double(file.size)},
                                     {"modified", isoLocalTime(file.mtime)},
                                     {"links", file.links}});
        }
        object.insert(QStringLiteral("files"), files);
        if (!group.locked.isEmpty()) {
            QJsonArray locked;
            for (const bool lock : group.locked)
                locked.append(lock);
            object.insert(QStringLiteral("locked"), locked);
        }
        groupArray.append(object);
    }
    return QJsonObject{{"groups", groupArray}, {"summary", summary}};
}
