#include "resultsjson.h"

#include <QJsonArray>

QList<ResultGroupPaths> groupsOfEntries(const QList<DupEntry> &entries)
{
    QList<ResultGroupPaths> groups;
    for (const DupEntry &entry : entries) {
        if (entry.isFirst || groups.isEmpty())
            groups.append(ResultGroupPaths());
        groups.last().paths.append(entry.path);
    }
    return groups;
}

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
