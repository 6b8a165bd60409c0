#ifndef RESULTCOLUMNS_H
#define RESULTCOLUMNS_H

#include <QString>
#include <QStringList>
#include <Qt>

// The results column keys, each written here once; every results column is
// found by its key.
namespace ResultKey {
QString lock();
QString path();
QString name();
QString time();
QString details();
QString trash();
} // namespace ResultKey

// Where each results column is, found once by its key, and the data the
// items of a row carry besides their texts.
struct ResultColumns
{
    explicit ResultColumns(const QStringList &columnKeys);

    enum Kind { Lock, Path, Name, Time, Details, Trash, Other };
    Kind kindOf(int column) const;

    int lock = -1;
    int path = -1;
    int name = -1;
    int time = -1;
    int details = -1;
    int trash = -1;
};

namespace ResultRole {
// On the path item: the DupEntry the row was built from.
constexpr int Entry = Qt::UserRole;
// On the file name item: the group colour.
constexpr int Colour = Qt::UserRole + 1;
// On the trash item: whether the button can be pressed.
constexpr int TrashEnabled = Qt::UserRole + 2;
// On the path item: the row was hidden because its file went to the bin.
constexpr int InBin = Qt::UserRole + 3;
} // namespace ResultRole

#endif
