#include "localopen.h"

#include "fileshow.h"
#include "notice.h"
#include "pathform.h"
#include "pathstatus.h"
#include "popupaccessible.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QPoint>
#include <QUrl>

namespace {

void tell(const QString &text)
{
    showNotice(QStringLiteral("温馨提示"), text, QStringLiteral("information"));
}

void hideMenuTree(QMenu *menu)
{
    for (QAction *action : menu->actions()) {
        if (QMenu *submenu = action->menu(); submenu && submenu->isVisible())
            hideMenuTree(submenu);
    }
    menu->hide();
}

// A press from an assistive tool triggers an item without the menu's own
// click handling, which would have closed the menus: any item triggered,
// in the menu or a submenu, closes them all. Submenus may be shared between
// menus; the connections go with root.
void closeOnAnyPick(QMenu *menu, QMenu *root)
{
    QObject::connect(menu, &QMenu::triggered, root, [root] { hideMenuTree(root); });
    for (QAction *action : menu->actions()) {
        if (QMenu *submenu = action->menu())
            closeOnAnyPick(submenu, root);
    }
}

} // namespace

// The path is looked at as the search reached it, a piece at a time where
// it is too long for one call; the desktop's programs take it whole, so
// such a path is found here but cannot be handed to them. What the desktop
// refuses (no program for the type, a path the shell will not take) is
// said too, or the double click would seem to do nothing.
void openLocalFile(const QString &path)
{
    if (!pathStatus(path).isFile())
        tell(QStringLiteral("文件不存在"));
    else if (!desktopCanOpen(path))
        tell(QStringLiteral("路径过长，桌面程序无法打开此文件"));
    else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        tell(QStringLiteral("无法打开文件：") + shownPath(path));
}

void openLocalFolder(const QString &path)
{
    if (!pathStatus(path).isFolder())
        tell(QStringLiteral("文件夹不存在"));
    else if (!desktopCanOpen(path))
        tell(QStringLiteral("路径过长，桌面程序无法打开此文件夹"));
    else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        tell(QStringLiteral("无法打开文件夹：") + shownPath(path));
}

void openFolderShowing(const QString &path, QObject *context)
{
    const QString folder = folderToOpenFor(path);
    const bool shown = pathStatus(path).isFile() && desktopCanOpen(path)
        && showInFileManager(path, context, [folder] { openLocalFolder(folder); });
    if (!shown)
        openLocalFolder(folder);
}

QString folderToOpenFor(const QString &path)
{
    const PathStatus status = pathStatus(path);
    const QString folder = QFileInfo(path).path();
    if (status.isFile())
        return folder;
    return status.isFolder() ? path : folder;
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
    // Told by the item itself: exec() returns no item for a press that did
    // not come through the menu.
    bool picked = false;
    QObject::connect(openFolder, &QAction::triggered, &menu, [&picked] { picked = true; });
    closeOnAnyPick(&menu, &menu);
    menu.exec(globalPos);
    return picked;
}
