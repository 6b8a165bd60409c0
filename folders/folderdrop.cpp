/*
 * Turns a drop on the table's viewport into one dropped signal. While the drag moves, only the
 * kind of URL is checked; foldersOf asks the file system at the drop itself. A drag without local
 * items is left to the table's own handling.
 */
#include "folderdrop.h"

#include <QDir>
#include <algorithm>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>

namespace {

bool hasLocalItems(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return false;
    const QList<QUrl> urls = data->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl &url) { return url.isLocalFile(); });
}

} // namespace

FolderDrop::FolderDrop(QTableWidget *table)
    : QObject(table)
{
    table->setAcceptDrops(true);
    table->viewport()->setAcceptDrops(true);
    table->setDragDropMode(QAbstractItemView::DropOnly);
    // Drag events reach the viewport of a scroll area, not the table itself, so the filter sits
    // there.
    table->viewport()->installEventFilter(this);
}

QStringList FolderDrop::foldersOf(const QMimeData *data, int *others)
{
    QStringList folders;
    int left = 0;
    const QList<QUrl> urls = data ? data->urls() : QList<QUrl>();
    for (const QUrl &url : urls) {
        // A file manager may end a folder's address with "/"; the chooser
        // never does, but for a drive root.
        const QString path = url.isLocalFile() ? QDir::cleanPath(url.toLocalFile()) : QString();
        // Two folders, one file and one web address give two folders and a count of 2 others.
        if (!path.isEmpty() && QFileInfo(path).isDir())
            folders << path;
        else
            ++left;
    }
    if (others)
        *others = left;
    return folders;
}

bool FolderDrop::eventFilter(QObject *watched, QEvent *event)
{
    Q_UNUSED(watched);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (!hasLocalItems(drag->mimeData()))
            return false;
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
    }
    case QEvent::Drop:
        return drop(static_cast<QDropEvent *>(event));
    default:
        return false;
    }
}

bool FolderDrop::drop(QDropEvent *event)
{
    if (!hasLocalItems(event->mimeData()))
        return false;
    int others = 0;
    const QStringList folders = foldersOf(event->mimeData(), &others);
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The lambda holds copies, as the event is gone by then; with this as context, the call is
    // dropped if the object dies first.
    QTimer::singleShot(0, this, [this, folders, others] { emit dropped(folders, others); });
    return true;
}
