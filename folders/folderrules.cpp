/*
 * Decides whether a chosen folder may join a list. It is checked against each listed folder first,
 * then against the root, then against a fixed list built from the root and the platform's own
 * folders; the first match gives the notice text.
 */
#include "folderrules.h"

#include "folderplatform.h"

bool isNestedPath(QString first, QString second, bool ignoreCase)
{
    // The closing slash makes the prefix test stop at a whole component: "D:/Photos/" does not
    // start with "D:/Photo/". A root such as "D:/" keeps its single slash.
    if (!first.endsWith(QLatin1Char('/')))
        first += QLatin1Char('/');
    if (!second.endsWith(QLatin1Char('/')))
        second += QLatin1Char('/');
    if (ignoreCase) {
        first = first.toLower();
        second = second.toLower();
    }
    return first.startsWith(second) || second.startsWith(first);
}

namespace {

QStringList sensitiveFolders(const QString &root)
{
    // The names are appended directly, so root must end in a slash: "C:/" gives "C:/Windows".
    return QStringList{root + QLatin1String("Windows"), root + QLatin1String("Program Files")}
    + pseudoFileSystemFolders();
}

} // namespace

QString folderRefusal(const QString &chosen, const QStringList &dirPaths, const QString &root,
                      bool ignoreCase)
{
    // Containment is tested first so a conflict with a listed folder always
    // gets its own message, even for the drive root.
    for (const QString &listed : dirPaths) {
        if (isNestedPath(chosen, listed, ignoreCase))
            return QStringLiteral("新增目录不能与已有目录存在相互包含关系");
    }
    if (chosen == root)
        return QStringLiteral("为了您的电脑安全，不可以选择整个系统盘");
    if (sensitiveFolders(root).contains(chosen))
        return QStringLiteral("为了您的电脑安全，不可以选择系统敏感路径");
    return QString();
}
