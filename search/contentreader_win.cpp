// The file access of the content stages where there are no POSIX
// descriptors (Windows): the toolkit's files, kept by number.
#include "contentreader.h"

#ifndef Q_OS_UNIX

#include "collectedfiles.h"
#include "fileidentity.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace {

// A reader may hold several files at once and close them in any order.
std::vector<QFile *> &openFiles()
{
    thread_local std::vector<QFile *> files;
    return files;
}

} // namespace

ContentReader::Stamp ContentReader::stampOf(const QByteArray &path)
{
    const QFileInfo info(QFile::decodeName(path));
    Stamp stamp;
    if (!info.isFile())
        return stamp;
    const FileIdentity id = fileIdentity(info.filePath());
    stamp.device = id.device;
    stamp.inode = id.index;
    stamp.size = info.size();
    stamp.modifiedNsecs = info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch() * 1000000;
    stamp.changedNsecs = info.fileTime(QFileDevice::FileMetadataChangeTime).toMSecsSinceEpoch() * 1000000;
    stamp.valid = true;
    return stamp;
}

int ContentReader::open(qsizetype pos, Stamp *stamp, bool sequential)
{
    Q_UNUSED(sequential);
    auto *file = new QFile(files.pathAt(pos));
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        return -1;
    }
    if (stamp)
        *stamp = stampOf(QFile::encodeName(files.pathAt(pos)));
    std::vector<QFile *> &open = openFiles();
    const auto slot = std::find(open.begin(), open.end(), nullptr);
    if (slot != open.end()) {
        *slot = file;
        return int(slot - open.begin());
    }
    open.push_back(file);
    return int(open.size() - 1);
}

// Bytes read (0 at the end), or -1 on a read error.
qint64 ContentReader::readAt(int fd, qint64 offset, char *data, qint64 length)
{
    QFile *file = openFiles()[size_t(fd)];
    if (!file->seek(offset))
        return -1;
    return file->read(data, length);
}

void ContentReader::close(int fd)
{
    delete openFiles()[size_t(fd)];
    openFiles()[size_t(fd)] = nullptr;
}

void ContentReader::closeFolder() {}

#endif
