#ifndef GROUPTABLES_H
#define GROUPTABLES_H

#include "filegroups.h"

#include <QList>

// Groups of positions as a test's table writes them: {{0, 2}, {1, 3, 4}}.
using Groups = QList<QList<int>>;

// The FileGroups holding groups, in order.
inline FileGroups groupsOf(const Groups &groups)
{
    FileGroups made;
    for (const QList<int> &group : groups) {
        for (const int pos : group)
            made.add(qint32(pos));
        made.close();
    }
    return made;
}

#endif
