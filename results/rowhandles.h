#ifndef ROWHANDLES_H
#define ROWHANDLES_H

#include <QList>
#include <QPersistentModelIndex>

// Rows held by handle while files move, since a row trashed meanwhile must
// not shift them: its number now, -1 once it is gone.
inline int rowOf(const QPersistentModelIndex &handle)
{
    return handle.isValid() ? handle.row() : -1;
}

// The numbers of those still there.
inline QList<int> rowsOf(const QList<QPersistentModelIndex> &handles)
{
    QList<int> rows;
    for (const QPersistentModelIndex &handle : handles) {
        if (const int row = rowOf(handle); row >= 0)
            rows << row;
    }
    return rows;
}

#endif
