/*
 * Maps column keys to positions and positions back to kinds. The constructor looks each key up
 * once, and kindOf then only compares numbers.
 */
#include "resultcolumns.h"

QString ResultKey::lock()
{
    return QStringLiteral("锁定");
}

QString ResultKey::path()
{
    return QStringLiteral("路径");
}

QString ResultKey::name()
{
    return QStringLiteral("文件名");
}

QString ResultKey::time()
{
    return QStringLiteral("修改时间");
}

QString ResultKey::details()
{
    return QStringLiteral("详细信息");
}

QString ResultKey::trash()
{
    return QStringLiteral("操作");
}

ResultColumns::ResultColumns(const QStringList &columnKeys)
    : lock(int(columnKeys.indexOf(ResultKey::lock())))
    , path(int(columnKeys.indexOf(ResultKey::path())))
    , name(int(columnKeys.indexOf(ResultKey::name())))
    , time(int(columnKeys.indexOf(ResultKey::time())))
    , details(int(columnKeys.indexOf(ResultKey::details())))
    , trash(int(columnKeys.indexOf(ResultKey::trash())))
{
}

ResultColumns::Kind ResultColumns::kindOf(int column) const
{
    // A key the list lacks leaves its field at -1, which is what indexOf returns for it. Without
    // this test kindOf(-1) would match such a field and name a column that is not there.
    if (column < 0)
        return Other;
    if (column == lock)
        return Lock;
    if (column == path)
        return Path;
    if (column == name)
        return Name;
    if (column == time)
        return Time;
    if (column == details)
        return Details;
    if (column == trash)
        return Trash;
    return Other;
}
