#include "resultsjson.h"

#include "pathform.h"

#include <QJsonArray>

namespace {

QJsonArray shownPaths(const QStringList &paths)
{
    QJsonArray array;
    for (const QString &path : paths)
        array.append(shownPath(path));
    return array;
}

} // namespace

QJsonObject resultsDocument(const QList<ResultGroupPaths> &groups, const QJsonObject &summary)
{
    QJsonArray groupArray;
    for (const ResultGroupPaths &group : groups) {
        QJsonObject object{{"paths", shownPaths(group.paths)}};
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
