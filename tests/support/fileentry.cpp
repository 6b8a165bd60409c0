/*
 * Builds the entry a search would hold for a file, then changes that file in a chosen way so tests
 * can see how stale entries are treated. addChangesAfterSearch() supplies the words that
 * changeAfterSearch() acts on, so the two lists must stay in step.
 */
#include "fileentry.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

DupEntry entryOfFile(const QString &path, bool isFirst)
{
    const QFileInfo info(path);
    DupEntry entry;
    entry.path = path;
    entry.isFirst = isFirst;
    entry.size = info.size();
    entry.mtime = info.fileTime(QFileDevice::FileModificationTime).toSecsSinceEpoch();
    entry.identity = fileIdentity(path);
    return entry;
}

namespace {

bool replaceByAnotherFile(const QString &path, const QByteArray &content)
{
    const QDateTime mtime = QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
    const QString other = path + QStringLiteral(".other");
    QFile file(other);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()
        || !file.setFileTime(mtime, QFileDevice::FileModificationTime))
        return false;
    file.close();
    // Made before the old file goes, so it cannot be given the old inode.
    return QFile::remove(path) && QFile::rename(other, path);
}

} // namespace

void addChangesAfterSearch()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("written to") << "appended";
    QTest::newRow("modification time set back") << "mtime";
    QTest::newRow("replaced by a file of the same size and time") << "replaced";
    QTest::newRow("gone") << "gone";
    QTest::newRow("a folder in its place") << "folder";
}

bool changeAfterSearch(const QString &path, const QString &change, QByteArray *content)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    // Reading to the end also leaves the position there, so the write below appends to the old
    // content.
    QByteArray bytes = file.readAll();
    *content = QByteArray();
    if (change == QLatin1String("appended")) {
        *content = bytes + " and more written after the search";
        // Flushed so that the new size is on disk before the caller looks at the path.
        return file.write(" and more written after the search") > 0 && file.flush();
    }
    if (change == QLatin1String("mtime")) {
        *content = bytes;
        return file.setFileTime(QDateTime::currentDateTime().addDays(-3),
                                QFileDevice::FileModificationTime);
    }
    // Windows refuses to remove a file that is held open this way, so it is closed before the
    // remaining changes.
    file.close();
    if (change == QLatin1String("replaced")) {
        // Changes one byte and keeps the length: a leading 'X' becomes 'Y', anything else becomes
        // 'X'. The file must have at least one byte.
        bytes[0] = bytes[0] == 'X' ? 'Y' : 'X';
        *content = bytes;
        return replaceByAnotherFile(path, bytes);
    }
    if (!QFile::remove(path))
        return false;
    return change != QLatin1String("folder") || QDir().mkdir(path);
}
