// The folder listing on Linux: statx gives birth times and the device
// numbers are taken apart by makedev, both Linux's own.
#include "folderscan.h"

#include "descriptors_posix.h"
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

struct FolderAnchor::State
{
    ~State()
    {
        if (fd >= 0)
            ::close(fd);
    }

    QByteArray utf8Path;
    int fd = -1;
};

FolderAnchor::FolderAnchor()
    : state(std::make_unique<State>())
{
}

FolderAnchor::~FolderAnchor() = default;

struct FolderScan::State
{
    enum class Kind : quint8 { Unlisted, Passed, File, Folder };
    // An entry as read, and what examine() found.
    struct Entry
    {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        quint32 nameOffset = 0;
        quint32 nameLength = 0;
        qint64 mtime = 0;
        qint64 mtimeNsecs = 0;
        quint8 type = 0; // the entry type the enumeration gave
        Kind kind = Kind::Unlisted;
        bool identified = false;
        bool unreadable = false;  // a file the filters keep that cannot be read
        bool undecodable = false; // a file or folder the filters keep with an undecodable name
        bool justCreated = false; // a file or folder left out as transient
        bool link = false;        // the name is a symbolic link
    };

    ~State()
    {
        if (stream)
            ::closedir(stream);
    }

    void examineWith(int fd, size_t begin, size_t end, const ListingRules &rules,
                     const std::atomic<bool> &stop);
    QByteArrayView nameOf(const Entry &e) const
    {
        return QByteArrayView(names.constData() + e.nameOffset, e.nameLength);
    }

    QByteArray names; // every entry's name, back to back, each followed by a 0
    std::vector<Entry> entries;
    FileIdentity folder;
    DIR *stream = nullptr; // the open folder of read()
    int dirFd = -1;
    bool stopped = false;
    bool failed = false; // the listing was refused or broken off
};

FolderScan::FolderScan(const QByteArray &utf8Path, const ListingRules &rules,
                       const std::atomic<bool> &stop)
    : utf8Path(utf8Path)
    , rules(rules)
    , stop(stop)
    , state(std::make_unique<State>())
{
}

FolderScan::~FolderScan() = default;

void FolderScan::read(FolderAnchor *anchor)
{
    State &s = *state;
    if (!runListingHook(utf8Path)) {
        s.failed = true;
        return;
    }
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    FolderAnchor::State *held = anchor ? anchor->state.get() : nullptr;
    // Out of descriptors is no empty folder: wait for one.
    if (held && held->fd >= 0 && utf8Path.size() > held->utf8Path.size()
        && utf8Path.startsWith(held->utf8Path) && utf8Path[held->utf8Path.size()] == '/')
        s.dirFd =
            openWaiting(held->fd, utf8Path.constData() + held->utf8Path.size() + 1, flags, stop);
    else
        s.dirFd = openWaiting(AT_FDCWD, utf8Path.constData(), flags, stop);
    if (s.dirFd < 0) {
        s.failed = !stop.load(std::memory_order_relaxed) && listingRefused(errno);
        return;
    }
    if (held) {
        if (held->fd >= 0)
            ::close(held->fd);
        held->fd = ::fcntl(s.dirFd, F_DUPFD_CLOEXEC, 0);
        held->utf8Path = held->fd >= 0 ? utf8Path : QByteArray();
    }
    DIR *dir = ::fdopendir(s.dirFd);
    if (!dir) {
        const int error = errno;
        ::close(s.dirFd);
        s.dirFd = -1;
        s.failed = listingRefused(error);
        return;
    }
    s.stream = dir;
    s.folder = identityOfOpenFolder(s.dirFd);
    for (;;) {
        // readdir() tells its end from an error only by errno.
        errno = 0;
        const struct dirent *entry = ::readdir(dir);
        if (!entry) {
            s.failed = errno != 0 && listingRefused(errno);
            break;
        }
        if (stop.load(std::memory_order_relaxed)) {
            s.stopped = true;
            return;
        }
        const char *cname = entry->d_name;
        if (cname[0] == '.' && (cname[1] == '\0' || (cname[1] == '.' && cname[2] == '\0')))
            continue;
        const unsigned char type = entry->d_type;
        // Pipes, sockets and devices are never listed; links may lead to either kind.
        if (type != DT_REG && type != DT_DIR && type != DT_LNK && type != DT_UNKNOWN)
            continue;
        State::Entry e;
        e.nameOffset = quint32(s.names.size());
        e.nameLength = quint32(std::strlen(cname));
        e.type = type;
        s.names.append(cname, qsizetype(e.nameLength) + 1);
        s.entries.push_back(e);
    }
}

size_t FolderScan::entryCount() const
{
    return state->entries.size();
}

void FolderScan::examine(size_t begin, size_t end)
{
    if (state->dirFd >= 0)
        state->examineWith(state->dirFd, begin, end, rules, stop);
}

void FolderScan::examineElsewhere(size_t begin, size_t end)
{
    const int fd =
        openWaiting(AT_FDCWD, utf8Path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, stop);
    if (fd < 0)
        return;
    if (identityOfOpenFolder(fd) == state->folder)
        state->examineWith(fd, begin, end, rules, stop);
    ::close(fd);
}

void FolderScan::State::examineWith(int fd, size_t begin, size_t end, const ListingRules &rules,
                                    const std::atomic<bool> &stop)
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
    State &s = *state;
    if (s.stream) {
        ::closedir(s.stream);
        s.stream = nullptr;
        s.dirFd = -1;
    }
    if (s.stopped || stop.load(std::memory_order_relaxed))
        return false;
    out->listingFailed = s.failed;
    // Every entry the toolkit would list takes part in the sort, kept or not.
    std::vector<size_t> listed;
    std::vector<QByteArrayView> listedNames;
    qint64 keptNameBytes = 0;
    for (size_t i = 0; i < s.entries.size(); ++i) {
        State::Entry &e = s.entries[i];
        out->unreadableFiles += e.unreadable;
        out->undecodableNames += e.undecodable;
        out->justCreatedItems += e.justCreated;
        if (e.kind == State::Kind::Unlisted)
            continue;
        if (e.kind != State::Kind::Passed) {
            if (e.nameLength > std::numeric_limits<quint16>::max()
                || keptNameBytes + e.nameLength > std::numeric_limits<quint32>::max())
                e.kind = State::Kind::Passed;
            else
                keptNameBytes += e.nameLength;
        }
        listed.push_back(i);
        listedNames.push_back(s.nameOf(e));
    }
    const std::vector<size_t> order = toolkitNameOrder(listedNames);
    for (const size_t at : order) {
        const State::Entry &e = s.entries[listed[at]];
        if (e.kind == State::Kind::File) {
            ListedFile file;
            file.device = e.device;
            file.inode = e.inode;
            file.identified = e.identified;
            file.size = e.size;
            file.mtime = e.mtime;
            file.symbolicLink = e.link;
            file.nameLength = quint16(e.nameLength);
            file.nameOffset = appendName(out, s.nameOf(e));
            out->files.push_back(file);
        } else if (e.kind == State::Kind::Folder) {
            ListedFolder sub;
            sub.device = e.device;
            sub.inode = e.inode;
            sub.identified = e.identified;
            sub.stamp = FolderStamp{e.mtimeNsecs, e.size};
            sub.nameLength = quint16(e.nameLength);
            sub.nameOffset = appendName(out, s.nameOf(e));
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
