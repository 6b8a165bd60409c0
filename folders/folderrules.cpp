#include "folderrules.h"

bool isNestedPath(QString first, QString second, bool ignoreCase)
{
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

bool folderNamesIgnoreCase()
{
    // By platform, not by volume: a case-sensitive volume on macOS or a
    // FAT stick on Linux is the exception. Should one folder be listed under
    // two spellings there, the search still reads each file once, by its
    // identity.
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return true;
#else
    return false;
#endif
}

namespace {

QStringList sensitiveFolders(const QString &root)
{
    QStringList folders{root + QLatin1String("Windows"), root + QLatin1String("Program Files")};
#ifndef Q_OS_WIN
    // Pseudo file systems: their entries are kernel state, not user files.
    folders << QStringLiteral("/proc") << QStringLiteral("/sys") << QStringLiteral("/dev");
#endif
    return folders;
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
