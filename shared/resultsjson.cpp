#include "resultsjson.h"

#include <QJsonArray>

QJsonObject resultsDocument(const QList<ResultGroupPaths> &groups, const QJsonObject &summary)
{
    QJsonArray groupArray;
    for (const ResultGroupPaths &group : groups) {
        QJsonObject object{{"paths", QJsonArray::fromStringList(group.paths)}};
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
