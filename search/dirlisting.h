#ifndef DIRLISTING_H
#define DIRLISTING_H

#include "fileidentity.h"
#include "walkfilter.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QtGlobal>

#include <atomic>
#include <vector>

// A kept file of one folder listing. Kept small: a search may hold a million.
struct ListedFile
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    quint32 nameOffset = 0;
    qint32 mtime = 0; // whole seconds, truncated toward zero
    quint16 nameLength = 0;
};

// A sub-folder the walk may enter; listing is filled in by the walk.
struct ListedDir
{
    quint64 device = 0;
    quint64 inode = 0;
    quint32 nameOffset = 0;
    quint16 nameLength = 0;
    qint32 listing = -1;
};

// One folder's kept files and enterable sub-folders, each in listing order,
// with the entry names (UTF-8) stored back to back.
struct DirListing
{
    QByteArray names;
    std::vector<ListedFile> files;
    std::vector<ListedDir> subDirs;

    QByteArrayView nameOf(const ListedFile &file) const
    {
        return QByteArrayView(names.constData() + file.nameOffset, file.nameLength);
    }
    QByteArrayView nameOf(const ListedDir &dir) const
    {
        return QByteArrayView(names.constData() + dir.nameOffset, dir.nameLength);
    }
};

// The walk filter in the form the listing tests it, per entry name.
class ListingRules
{
public:
    explicit ListingRules(const WalkFilter &filter);

    const WalkFilter &filter() const { return walkFilter; }
    bool suffixExcluded(QByteArrayView name) const;

private:
    WalkFilter walkFilter;
    QByteArrayList admitUtf8;
    QByteArrayList excludeUtf8;
};

// Lists the folder at utf8Path in the toolkit's listing order (by name,
// ignoring case) and keeps what the walk keeps: regular files
// (symbolic links followed) that pass the file tests, and sub-folders that
// pass the folder tests. Broken links, pipes, sockets and devices are never
// kept and never opened; nor are names that do not survive the toolkit's
// file name encoding. Returns false when the stop flag ended the listing.
bool listDirectory(const QByteArray &utf8Path, const ListingRules &rules,
                   const std::atomic<bool> &stop, DirListing *out);

// The identity of the folder at utf8Path (links followed), as the listings
// give it for sub-folders; invalid when it is no folder.
FileIdentity folderIdentity(const QByteArray &utf8Path);

// The longest path, in bytes, that the system can open.
qsizetype longestOpenablePath();

// The same through the toolkit's own calls: the listing on systems without
// the POSIX calls, and a cross-check of it elsewhere.
bool listDirectoryPortable(const QByteArray &utf8Path, const ListingRules &rules,
                           const std::atomic<bool> &stop, DirListing *out);

#endif
