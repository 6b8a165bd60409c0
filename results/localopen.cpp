#include "localopen.h"

#include "notice.h"
#include "popupaccessible.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QPoint>
#include <QUrl>

void openLocalFile(const QString &path)
{
    if (QFileInfo(path).isFile())
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    else
        showNotice(QStringLiteral("温馨提示"), QStringLiteral("文件不存在"),
                   QStringLiteral("information"));
}

void openLocalFolder(const QString &path)
{
    if (QFileInfo(path).isDir())
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    else
        showNotice(QStringLiteral("温馨提示"), QStringLiteral("文件夹不存在"),
                   QStringLiteral("information"));
}

QString folderToOpenFor(const QString &path)
{
    const QFileInfo info(path);
    if (info.isFile())
        return info.path();
    return info.isDir() ? path : info.path();
}

bool runOpenFolderMenu(const QPoint &globalPos, const QList<QAction *> &furtherActions)
{
    QMenu menu;
    // A tip says why an item is off ("没有可撤销的操作").
    menu.setToolTipsVisible(true);
    announcePopupMenu(&menu, QStringLiteral("结果操作"));
    QAction *openFolder = menu.addAction(QStringLiteral("打开文件夹"));
    if (!furtherActions.isEmpty()) {
        menu.addSeparator();
        menu.addActions(furtherActions);
    }
    return menu.exec(globalPos) == openFolder;
}
