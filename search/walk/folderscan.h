#ifndef FOLDERSCAN_H
#define FOLDERSCAN_H

#include "fileidentity.h"
#include "walkfilter.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QSet>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <memory>
#include <vector>

// A kept file of one folder listing. Kept small: a search may hold a million.
// identified: device and inode could be read (see FileIdentity); when not,
// they are 0 and the file is the same as no other.
// unopened: the listing gave the file's status without opening it (Windows),
// so neither its readability nor its identity is known yet; the search
// finds them out for the files that need them (see openListedFiles).
// symbolicLink: the name is a symbolic link to the file, not the file's own.
struct ListedFile
{
    ListedFile()
        : identified(false)
        , unopened(false)
        , symbolicLink(false)
    {
    }

    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 mtime = 0; // whole seconds, truncated toward zero
    quint32 nameOffset = 0;
    quint16 nameLength = 0;
    // Bits, so that the link flag costs no room.
    bool identified : 1;
    bool unopened : 1;
    bool symbolicLink : 1;

    FileIdentity identity() const { return FileIdentity{device, inode, identified}; }
};

// A folder's status as listed: the same folder reached under another path
// reports the same. size -1: not known.
struct FolderStamp
{
    qint64 mtimeNsecs = 0;
    qint64 size = -1;
};

// A sub-folder the walk may enter; listing is filled in by the walk.
struct ListedFolder
{
    quint64 device = 0;
    quint64 inode = 0;
    FolderStamp stamp;
    quint32 nameOffset = 0;
    quint16 nameLength = 0;
    bool identified = false;
    qint32 listing = -1;

    FileIdentity identity() const { return FileIdentity{device, inode, identified}; }
};

// One folder's kept files and enterable sub-folders, each in listing order,
// with the entry names (UTF-8) stored back to back.
struct FolderListing
{
    QByteArray names;
    std::vector<ListedFile> files;
    std::vector<ListedFolder> subFolders;
    // The folder's own device where the walk read it, else 0.
    quint64 device = 0;
    // Files left out that the filters would have kept: unreadable or gone
    // since the listing.
    qint64 unreadableFiles = 0;
    // Files and folders the filters would have kept whose names cannot be
    // decoded.
    qint64 undecodableNames = 0;
    // The system refused to list the folder or broke its listing off (no
    // permission, an I/O error): what it holds was not seen, or not all.
    bool listingFailed = false;
    // Files and folders the filters would have kept that were left out as
    // born in the last two seconds.
    qint64 justCreatedItems = 0;

    QByteArrayView nameOf(const ListedFile &file) const
    {
        return QByteArrayView(names.constData() + file.nameOffset, file.nameLength);
    }
    QByteArrayView nameOf(const ListedFolder &folder) const
    {
        return QByteArrayView(names.constData() + folder.nameOffset, folder.nameLength);
    }
};

// The walk filter in the form the listing tests it, per entry name.
class ListingRules
{
public:
    explicit ListingRules(const WalkFilter &filter);

    const WalkFilter &filter() const { return walkFilter; }
    bool suffixExcluded(QByteArrayView name) const;
    // A sub-folder left out by its name.
    bool folderExcluded(QByteArrayView name) const
    {
        return walkFilter.excludedFolders.hasNames()
            && walkFilter.excludedFolders.excludesName(QString::fromUtf8(name));
    }

private:
    WalkFilter walkFilter;
    QSet<QByteArray> admitUtf8;
    QSet<QByteArray> excludeUtf8;
    QSet<QString> admitText;
    QSet<QString> excludeText;
};

// Lists the folder at utf8Path in the toolkit's listing order (by name,
// ignoring case) and keeps what the walk keeps: regular files
// (symbolic links followed) that pass the file tests, and sub-folders that
// pass the folder tests. Broken links, pipes, sockets and devices are never
// kept and never opened; nor are names that do not survive the toolkit's
// file name encoding. Returns false when the stop flag ended the listing.
bool listFolder(const QByteArray &utf8Path, const ListingRules &rules,
                const std::atomic<bool> &stop, FolderListing *out);

// The last folder a thread listed, held open so that the folders below it
// are opened from it rather than by their whole path: the system resolves a
// path one component at a time, so in a deep chain of folders opening each
// by its path would cost the square of the depth. Only where folders are
// opened by descriptor (Linux); elsewhere it holds nothing.
class FolderAnchor
{
public:
    FolderAnchor();
    ~FolderAnchor();
    FolderAnchor(const FolderAnchor &) = delete;
    FolderAnchor &operator=(const FolderAnchor &) = delete;

private:
    friend class FolderScan;
    // The platform's own, defined beside its FolderScan.
    struct State;
    std::unique_ptr<State> state;
};

// listFolder in three steps, so that the entries of a large folder can be
// examined on several threads: read() takes the names in the order the
// folder enumerates them, examine() looks at a range of them (file status,
// filters, the readability test), finish() keeps what passed, in the
// toolkit's order. Off Linux the whole listing is made by read() and there is
// nothing to share (entryCount() is 0).
class FolderScan
{
public:
    FolderScan(const QByteArray &utf8Path, const ListingRules &rules,
               const std::atomic<bool> &stop);
    ~FolderScan();
    FolderScan(const FolderScan &) = delete;
    FolderScan &operator=(const FolderScan &) = delete;

    // anchor: this thread's last folder, or null; it is then this folder.
    void read(FolderAnchor *anchor = nullptr);
    size_t entryCount() const;
    // On the thread that called read().
    void examine(size_t begin, size_t end);
    // On any other thread, several at once for disjoint ranges. The threads
    // of a search need not share their descriptors, so this opens the folder
    // again; if that is no longer the folder read, the range stays
    // unexamined and is left out.
    void examineElsewhere(size_t begin, size_t end);
    // False when the stop flag cut the listing short.
    bool finish(FolderListing *out);

private:
    // What the platform's listing holds between the steps: the entries read
    // and the open folder (folderscan_linux.cpp), or the listing made whole
    // by read() (folderscan_whole.h, Windows and the toolkit's).
    struct State;

    const QByteArray utf8Path;
    const ListingRules &rules;
    const std::atomic<bool> &stop;
    std::unique_ptr<State> state;
};

// The identity of the folder at utf8Path (links followed), as the listings
// give it for sub-folders; invalid when it is no folder. Its status goes to
// *stamp where the listings give one.
FileIdentity folderIdentity(const QByteArray &utf8Path, FolderStamp *stamp = nullptr);

// The longest path, in bytes, that the walk follows.
qsizetype longestOpenablePath();

// The same through the toolkit's own calls: the listing off Linux, and a
// cross-check of it there.
bool listFolderPortable(const QByteArray &utf8Path, const ListingRules &rules,
                        const std::atomic<bool> &stop, FolderListing *out);

#endif
