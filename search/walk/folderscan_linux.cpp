// The folder listing on Linux: statx gives birth times and the device
// numbers are taken apart by makedev, both Linux's own.
#include "folderscan.h"

#include "descriptors.h"
#include "fileidentity.h"
#include "listingnames.h"
#include "nameorder.h"
#include "testhooks.h"
#include "walkrules.h"

#include <dirent.h>
#include <cerrno>
#include <fcntl.h>
#include <climits>
#include <cstring>
#include <limits>
#include <new>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

qint64 statxMsecs(const struct statx_timestamp &t)
{
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

qint64 statxNsecs(const struct statx_timestamp &t)
{
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The readability test. Asked of the kernel with the effective user's
// rights rather than by opening the file: many threads opening and closing
// at once queue on the process's one descriptor table, and an unopened file
// cannot block, whatever it has become since its stat.
bool opensForReading(int dirFd, const char *name)
{
    return ::faccessat(dirFd, name, R_OK, AT_EACCESS) == 0;
}

bool isLink(int dirFd, const char *name)
{
    struct stat st;
    return ::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

FileIdentity identityOfOpenFolder(int fd)
{
    FileIdentity id;
    struct stat st;
    if (::fstat(fd, &st) == 0) {
        id.device = quint64(st.st_dev);
        id.index = reportedInode(id.device, quint64(st.st_ino));
        id.valid = true;
    }
    return id;
}

// A folder gone or replaced by a file since its parent was listed holds
// nothing to miss; any other refusal hides what it holds. Out of memory is
// no fault of the folder: the search ends for it (see resourcestop.h).
bool listingRefused(int error)
{
    if (error == ENOMEM)
        throw std::bad_alloc();
    return error != ENOENT && error != ENOTDIR;
}

} // namespace

FolderAnchor::~FolderAnchor()
{
    if (fd >= 0)
        ::close(fd);
}

FolderScan::FolderScan(const QByteArray &utf8Path, const ListingRules &rules,
                       const std::atomic<bool> &stop)
    : utf8Path(utf8Path)
    , rules(rules)
    , stop(stop)
{
}

FolderScan::~FolderScan()
{
    if (stream)
        ::closedir(static_cast<DIR *>(stream));
}

void FolderScan::read(FolderAnchor *anchor)
{
    if (!runListingHook(utf8Path)) {
        failed = true;
        return;
    }
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    // Out of descriptors is no empty folder: wait for one.
    if (anchor && anchor->fd >= 0 && utf8Path.size() > anchor->utf8Path.size()
        && utf8Path.startsWith(anchor->utf8Path) && utf8Path[anchor->utf8Path.size()] == '/')
        dirFd = openWaiting(anchor->fd, utf8Path.constData() + anchor->utf8Path.size() + 1, flags,
                            stop);
    else
        dirFd = openWaiting(AT_FDCWD, utf8Path.constData(), flags, stop);
    if (dirFd < 0) {
        failed = !stop.load(std::memory_order_relaxed) && listingRefused(errno);
        return;
    }
    if (anchor) {
        if (anchor->fd >= 0)
            ::close(anchor->fd);
        anchor->fd = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
        anchor->utf8Path = anchor->fd >= 0 ? utf8Path : QByteArray();
    }
    DIR *dir = ::fdopendir(dirFd);
    if (!dir) {
        const int error = errno;
        ::close(dirFd);
        dirFd = -1;
        failed = listingRefused(error);
        return;
    }
    stream = dir;
    folder = identityOfOpenFolder(dirFd);
    for (;;) {
        // readdir() tells its end from an error only by errno.
        errno = 0;
        const struct dirent *entry = ::readdir(dir);
        if (!entry) {
            failed = errno != 0 && listingRefused(errno);
            break;
        }
        if (stop.load(std::memory_order_relaxed)) {
            stopped = true;
            return;
        }
        const char *cname = entry->d_name;
        if (cname[0] == '.' && (cname[1] == '\0' || (cname[1] == '.' && cname[2] == '\0')))
            continue;
        const unsigned char type = entry->d_type;
        // Pipes, sockets and devices are never listed; links may lead to either kind.
        if (type != DT_REG && type != DT_DIR && type != DT_LNK && type != DT_UNKNOWN)
            continue;
        Entry e;
        e.nameOffset = quint32(names.size());
        e.nameLength = quint32(std::strlen(cname));
        e.type = type;
        names.append(cname, qsizetype(e.nameLength) + 1);
        entries.push_back(e);
    }
}

void FolderScan::examine(size_t begin, size_t end)
{
    if (dirFd >= 0)
        examineWith(dirFd, begin, end);
}

void FolderScan::examineElsewhere(size_t begin, size_t end)
{
    const int fd =
        openWaiting(AT_FDCWD, utf8Path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, stop);
    if (fd < 0)
        return;
    if (identityOfOpenFolder(fd) == folder)
        examineWith(fd, begin, end);
    ::close(fd);
}

void FolderScan::examineWith(int fd, size_t begin, size_t end)
{
    const unsigned wanted =
        STATX_TYPE | STATX_MODE | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_BTIME;
    for (size_t i = begin; i < end; ++i) {
        if (stop.load(std::memory_order_relaxed))
            return;
        Entry &e = entries[i];
        const char *cname = names.constData() + e.nameOffset;
        const QByteArrayView name(cname, e.nameLength);
        const unsigned char type = e.type;
        const bool hidden = cname[0] == '.';
        EntryHint hint;
        hint.hidden = hidden;
        if (type == DT_REG)
            hint.type = EntryHint::Type::File;
        else if (type == DT_DIR)
            hint.type = EntryHint::Type::Folder;
        struct statx st;
        bool link = false;
        auto status = [&] {
            EntryStatus status;
            status.hidden = hidden;
            if (::statx(fd, cname, AT_STATX_SYNC_AS_STAT, wanted, &st) != 0)
                return status;
            if (S_ISREG(st.stx_mode))
                status.type = EntryStatus::Type::File;
            else if (S_ISDIR(st.stx_mode))
                status.type = EntryStatus::Type::Folder;
            else
                status.type = EntryStatus::Type::Other;
            // A link to something else is listed all the same.
            link = type == DT_LNK || (type == DT_UNKNOWN && isLink(fd, cname));
            status.listed = link;
            status.hasBirth = st.stx_mask & STATX_BTIME;
            status.birthMsecs = status.hasBirth ? statxMsecs(st.stx_btime) : 0;
            status.modifiedMsecs = statxMsecs(st.stx_mtime);
            status.size = qint64(st.stx_size);
            return status;
        };
        const EntryVerdict verdict = judgeEntry(rules, name, survivesNameEncoding(name), hint,
                                                status, [&] { return opensForReading(fd, cname); });
        e.unreadable = verdict.unreadable;
        e.undecodable = verdict.undecodable;
        e.justCreated = verdict.justCreated;
        switch (verdict.kind) {
        case EntryVerdict::Kind::Unlisted:
            e.kind = Kind::Unlisted;
            break;
        case EntryVerdict::Kind::Passed:
            e.kind = Kind::Passed;
            break;
        case EntryVerdict::Kind::File:
        case EntryVerdict::Kind::Folder:
            e.kind = verdict.kind == EntryVerdict::Kind::File ? Kind::File : Kind::Folder;
            e.device = makedev(st.stx_dev_major, st.stx_dev_minor);
            e.inode = reportedInode(e.device, st.stx_ino);
            e.identified = (st.stx_mask & STATX_INO) != 0;
            e.size = qint64(st.stx_size);
            e.mtime = wholeSeconds(statxMsecs(st.stx_mtime));
            e.mtimeNsecs = statxNsecs(st.stx_mtime);
            e.link = link;
            break;
        }
    }
}

bool FolderScan::finish(FolderListing *out)
{
    if (stream) {
        ::closedir(static_cast<DIR *>(stream));
        stream = nullptr;
        dirFd = -1;
    }
    if (stopped || stop.load(std::memory_order_relaxed))
        return false;
    out->listingFailed = failed;
    // Every entry the toolkit would list takes part in the sort, kept or not.
    std::vector<size_t> listed;
    std::vector<QByteArrayView> listedNames;
    qint64 keptNameBytes = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        Entry &e = entries[i];
        out->unreadableFiles += e.unreadable;
        out->undecodableNames += e.undecodable;
        out->justCreatedItems += e.justCreated;
        if (e.kind == Kind::Unlisted)
            continue;
        if (e.kind != Kind::Passed) {
            if (e.nameLength > std::numeric_limits<quint16>::max()
                || keptNameBytes + e.nameLength > std::numeric_limits<quint32>::max())
                e.kind = Kind::Passed;
            else
                keptNameBytes += e.nameLength;
        }
        listed.push_back(i);
        listedNames.push_back(nameOf(e));
    }
    const std::vector<size_t> order = toolkitNameOrder(listedNames);
    for (const size_t at : order) {
        const Entry &e = entries[listed[at]];
        if (e.kind == Kind::File) {
            ListedFile file;
            file.device = e.device;
            file.inode = e.inode;
            file.identified = e.identified;
            file.size = e.size;
            file.mtime = e.mtime;
            file.symbolicLink = e.link;
            file.nameLength = quint16(e.nameLength);
            file.nameOffset = appendName(out, nameOf(e));
            out->files.push_back(file);
        } else if (e.kind == Kind::Folder) {
            ListedFolder sub;
            sub.device = e.device;
            sub.inode = e.inode;
            sub.identified = e.identified;
            sub.stamp = FolderStamp{e.mtimeNsecs, e.size};
            sub.nameLength = quint16(e.nameLength);
            sub.nameOffset = appendName(out, nameOf(e));
            out->subFolders.push_back(sub);
        }
    }
    return true;
}

FileIdentity folderIdentity(const QByteArray &utf8Path, FolderStamp *stamp)
{
    FileIdentity id;
    struct statx st;
    const unsigned wanted = STATX_TYPE | STATX_INO | STATX_SIZE | STATX_MTIME;
    if (::statx(AT_FDCWD, utf8Path.constData(), AT_STATX_SYNC_AS_STAT, wanted, &st) == 0
        && S_ISDIR(st.stx_mode)) {
        id.device = makedev(st.stx_dev_major, st.stx_dev_minor);
        id.index = reportedInode(id.device, st.stx_ino);
        id.valid = (st.stx_mask & STATX_INO) != 0;
        if (stamp)
            *stamp = FolderStamp{statxNsecs(st.stx_mtime), qint64(st.stx_size)};
    }
    return id;
}

// Paths the system refuses as too long are opened a piece at a time
// (openWaiting). A bound all the same, far past any real tree: a cycle that
// neither identities nor canonical paths tell (a bind mount inside itself
// where inode numbers say nothing) ends here.
qsizetype longestOpenablePath()
{
    return qsizetype(32) * PATH_MAX;
}
