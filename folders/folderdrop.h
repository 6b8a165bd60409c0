#ifndef FOLDERDROP_H
#define FOLDERDROP_H

#include <QObject>
#include <QStringList>

class QDropEvent;
class QMimeData;
class QTableWidget;

// Takes folders dragged from a file manager onto the folder table. The
// folders are told in the order dropped, each as the folder chooser gives a
// path; files and anything that is not a local folder are counted as left
// out. It is told after the drop has ended, so that the notices it leads to
// do not hold up the file manager.
class FolderDrop : public QObject
{
    Q_OBJECT

public:
    explicit FolderDrop(QTableWidget *table);

    // The local folders among the dropped items, and how many others.
    static QStringList foldersOf(const QMimeData *data, int *others);

signals:
    void dropped(const QStringList &folders, int others);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool drop(QDropEvent *event);
};

#endif
