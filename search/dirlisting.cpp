/*
 * Lists one folder into a DirListing: the files and subfolders that pass the filter, with their
 * names packed into one buffer and found by offset and length. On Unix the folder is read through
 * its descriptor, each entry is examined relative to it, and the result is then sorted into the
 * toolkit's order. Elsewhere listDirectoryPortable does the work through QDir and QFileInfo and
 * keeps the order they return. ListingRules prepares the extension lists once, so that most names
 * are tested without building a QString. The sort rebuilds both lists from the entries of one
 * call, so the listing passed in should be empty.
 */
#include "dirlisting.h"

#include "fileidentity.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <climits>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace {

bool isAscii(QByteArrayView bytes)
{
    // The cast matters where char is signed: the byte 0xC3 would be negative there and pass as
    // ASCII.
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// A name the toolkit would decode into something else would later be opened
// (or moved to the bin) as another file, so such names are left out.
bool survivesNameEncoding(QByteArrayView name)
{
    if (isAscii(name))
        return true;
    // Wraps the bytes without copying them, which is fine as the view outlives this call. Where
    // file names are UTF-8, a lone byte 0xFF decodes to U+FFFD and comes back as three bytes, so
    // the name is refused.
    const QByteArray bytes = QByteArray::fromRawData(name.data(), name.size());
    return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

// Compares bytes exactly, so the caller must pass the name in lower case already.
bool containsName(const QByteArrayList &list, QByteArrayView name)
{
    for (const QByteArray &entry : list) {
        if (QByteArrayView(entry) == name)
            return true;
    }
    return false;
}

// Gives an offset and not a pointer, because the buffer may move as it grows. fitsListing must
// have accepted the name first, or the offset might not fit 32 bits.
quint32 appendName(DirListing *out, QByteArrayView name)
{
    const auto offset = static_cast<quint32>(out->names.size());
    out->names.append(name.data(), name.size());
    return offset;
}

// Lengths are stored in 16 bits and offsets in 32. The sum is made in 64 bits so that it cannot
// wrap before it is compared.
bool fitsListing(const DirListing *out, QByteArrayView name)
{
    return name.size() <= std::numeric_limits<quint16>::max()
        && qint64(out->names.size()) + name.size() <= std::numeric_limits<quint32>::max();
}

// The division rounds towards zero: 1999 gives 1, and -1 gives 0.
qint32 wholeSeconds(qint64 msecs)
{
    return static_cast<qint32>(msecs / 1000);
}

// The toolkit sorts its listing by name, ignoring case: each name in lower
// case (QString::toLower), compared by UTF-16 code units, with std::sort over
// the entries it lists in the order the folder enumerates them. Entries that
// tie (names equal but for case) are left in whatever order std::sort makes
// of them, so the same sort over the same entries is the only way to agree.
class NameOrder
{
public:
    // Only names with non-ASCII bytes are decoded here; a null string in lowered marks an ASCII
    // name. The vector of names is referred to, so it must outlive the sort.
    explicit NameOrder(const std::vector<QByteArrayView> &names)
        : names(names), lowered(names.size())
    {
        for (size_t i = 0; i < names.size(); ++i) {
            if (!isAscii(names[i]))
                lowered[i] = QFile::decodeName(QByteArray::fromRawData(names[i].data(), names[i].size())).toLower();
        }
    }

    bool operator()(size_t a, size_t b) const
    {
        const QByteArrayView x = names[a];
        const QByteArrayView y = names[b];
        // For two ASCII names, comparing lowered bytes gives the same order as comparing UTF-16
        // units, with no string built. "Ab" comes before "aC", "a" before "a.txt", and "README"
        // ties with "Readme".
        if (lowered[a].isNull() && lowered[b].isNull()) {
            const qsizetype common = qMin(x.size(), y.size());
            for (qsizetype i = 0; i < common; ++i) {
                const char cx = asciiLower(x[i]);
                const char cy = asciiLower(y[i]);
                if (cx != cy)
                    return cx < cy;
            }
            return x.size() < y.size();
        }
        return loweredName(a).compare(loweredName(b)) < 0;
    }

private:
    static char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
    QString loweredName(size_t i) const
    {
        // Reached for an ASCII name compared with a non-ASCII one; Latin-1 and ASCII agree on
        // those bytes.
        return lowered[i].isNull() ? QString::fromLatin1(names[i].data(), names[i].size()).toLower() : lowered[i];
    }

    const std::vector<QByteArrayView> &names;
    std::vector<QString> lowered;
};

// An entry the toolkit would list; file or dir is its index among the kept
// ones, -1 when it is not kept.
struct ListingEntry
{
    quint32 nameOffset = 0;
    quint32 nameLength = 0;
    // Also tells which buffer nameOffset points into: the listing's names when kept, otherwise the
    // separate buffer of other names.
    bool kept = false;
    qint32 file = -1;
    qint32 dir = -1;
};

void sortLikeToolkit(const std::vector<ListingEntry> &entries, const QByteArray &otherNames, DirListing *out)
{
    // With fewer than two kept entries there is nothing to put in order, however many others were
    // seen.
    if (out->files.size() + out->subDirs.size() < 2)
        return;
    // The views point into both buffers, so neither may grow until the sort is done.
    std::vector<QByteArrayView> names;
    names.reserve(entries.size());
    for (const ListingEntry &e : entries) {
        const QByteArray &buffer = e.kept ? out->names : otherNames;
        names.emplace_back(buffer.constData() + e.nameOffset, qsizetype(e.nameLength));
    }
    // The indexes start in the order the folder gave its entries, on which the outcome of ties
    // depends.
    std::vector<size_t> order(entries.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), NameOrder(names));
    std::vector<ListedFile> files;
    std::vector<ListedDir> subDirs;
    files.reserve(out->files.size());
    subDirs.reserve(out->subDirs.size());
    // Entries that were not kept have -1 in both fields and drop out here, having served only to
    // steer the sort.
    for (size_t i : order) {
        if (entries[i].file >= 0)
            files.push_back(out->files[size_t(entries[i].file)]);
        else if (entries[i].dir >= 0)
            subDirs.push_back(out->subDirs[size_t(entries[i].dir)]);
    }
    out->files.swap(files);
    out->subDirs.swap(subDirs);
}

} // namespace

// The extensions are converted as they stand while suffixes are lowered before the comparison, so
// the filter has to supply them in lower case.
ListingRules::ListingRules(const WalkFilter &filter)
    : walkFilter(filter)
{
    for (const QString &ext : filter.admitExts)
        admitUtf8.append(ext.toUtf8());
    for (const QString &ext : filter.excludeExts)
        excludeUtf8.append(ext.toUtf8());
}

bool ListingRules::suffixExcluded(QByteArrayView name) const
{
    if (admitUtf8.isEmpty() && excludeUtf8.isEmpty())
        return false;
    // Only what follows the last dot counts: "a.tar.gz" gives "gz", ".profile" gives "profile",
    // and "Makefile" gives an empty suffix, which a non-empty admit list refuses unless it holds
    // an empty entry.
    const qsizetype dot = name.lastIndexOf('.');
    const QByteArrayView suffix = dot < 0 ? QByteArrayView() : name.sliced(dot + 1);
    // Lowering non-ASCII letters needs Unicode rules, so these suffixes take the slower way
    // through QString.
    if (!isAscii(suffix))
        return ::suffixExcluded(walkFilter, QString::fromUtf8(suffix).toLower());
    // Keeps the usual case free of allocation; a suffix of more than 256 bytes would not fit and
    // goes through QString.
    char lower[256];
    if (suffix.size() > qsizetype(sizeof lower))
        return ::suffixExcluded(walkFilter, QString::fromUtf8(suffix).toLower());
    for (qsizetype i = 0; i < suffix.size(); ++i) {
        const char c = suffix[i];
        lower[i] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    const QByteArrayView lowered(lower, suffix.size());
    // Both lists are applied in turn, so an extension in both is excluded: with png admitted and
    // excluded, "a.PNG" passes the first test and fails the second.
    if (!admitUtf8.isEmpty() && !containsName(admitUtf8, lowered))
        return true;
    if (!excludeUtf8.isEmpty() && containsName(excludeUtf8, lowered))
        return true;
    return false;
}

#ifdef Q_OS_UNIX

namespace {

// The nanoseconds count forward from tv_sec even before 1970: -1 s and 500000000 ns give -500.
qint64 statxMsecs(const struct statx_timestamp &t)
{
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// The readability test. Asked of the kernel with the effective user's
// rights rather than by opening the file: many threads opening and closing
// at once queue on the process's one descriptor table, and an unopened file
// cannot block, whatever it has become since its stat.
bool opensForReading(int dirFd, const char *name)
{
    return ::faccessat(dirFd, name, R_OK, AT_EACCESS) == 0;
}

// Looks at the entry itself and not at its target; an entry that cannot be examined counts as no
// link.
bool isLink(int dirFd, const char *name)
{
    struct stat st;
    return ::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

} // namespace

// Returns false only when the stop flag was seen. A folder that cannot be opened gives an empty
// listing and true, so the walk goes on.
bool listDirectory(const QByteArray &utf8Path, const ListingRules &rules,
                   const std::atomic<bool> &stop, DirListing *out)
{
    const WalkFilter &filter = rules.filter();
    // Entries are examined by name relative to this descriptor, so they are looked up in this very
    // folder even if its path changes meanwhile.
    const int dirFd = ::open(utf8Path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return !stop.load(std::memory_order_relaxed);
    DIR *dir = ::fdopendir(dirFd);
    // On success the stream owns the descriptor and closedir closes it, so it is closed by hand
    // only here.
    if (!dir) {
        ::close(dirFd);
        return !stop.load(std::memory_order_relaxed);
    }
    const unsigned wanted = STATX_TYPE | STATX_MODE | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_BTIME;
    std::vector<ListingEntry> listed;
    QByteArray otherNames;
    // Every entry the toolkit would list takes part in the sort, kept or not.
    auto listAsOther = [&](QByteArrayView name) {
        ListingEntry e;
        e.nameOffset = quint32(otherNames.size());
        e.nameLength = quint32(name.size());
        otherNames.append(name.data(), name.size());
        listed.push_back(e);
    };
    auto listAsKept = [&](quint32 offset, QByteArrayView name, qint32 file, qint32 dir) {
        ListingEntry e;
        e.nameOffset = offset;
        e.nameLength = quint32(name.size());
        e.kept = true;
        e.file = file;
        e.dir = dir;
        listed.push_back(e);
    };
    bool completed = true;
    while (const struct dirent *entry = ::readdir(dir)) {
        if (stop.load(std::memory_order_relaxed)) {
            completed = false;
            break;
        }
        const char *cname = entry->d_name;
        // Skips exactly "." and ".."; names such as "..." or ".a" go on.
        if (cname[0] == '.' && (cname[1] == '\0' || (cname[1] == '.' && cname[2] == '\0')))
            continue;
        // Some file systems report DT_UNKNOWN; the statx below then decides what the entry is.
        const unsigned char type = entry->d_type;
        // Pipes, sockets and devices are never listed; links may lead to either kind.
        if (type != DT_REG && type != DT_DIR && type != DT_LNK && type != DT_UNKNOWN)
            continue;
        const QByteArrayView name(cname);
        const bool hidden = cname[0] == '.';
        // Both verdicts are worked out for every entry, because for a link or an unknown type it
        // is not yet clear which one applies.
        const bool dirSkippedByName = filter.skipSubDirs || (filter.skipHidden && hidden);
        const bool fileSkippedByName = (filter.skipHidden && hidden) || rules.suffixExcluded(name);
        if ((type == DT_DIR && dirSkippedByName) || (type == DT_REG && fileSkippedByName)
            || !survivesNameEncoding(name) || !fitsListing(out, name)) {
            // A link, or an entry of unknown type, counts as listed only if its target exists;
            // faccessat follows the link to find out.
            if (type == DT_REG || type == DT_DIR || ::faccessat(dirFd, cname, F_OK, 0) == 0)
                listAsOther(name);
            continue;
        }
        // Follows links, so a link to a file is recorded with the device, inode and size of its
        // target.
        struct statx st;
        if (::statx(dirFd, cname, AT_STATX_SYNC_AS_STAT, wanted, &st) != 0) {
            // A broken link is not listed; a file or folder that cannot be
            // examined is, and is passed over.
            if (type == DT_REG || type == DT_DIR)
                listAsOther(name);
            continue;
        }
        const qint64 mtimeMsecs = statxMsecs(st.stx_mtime);
        // Not every file system records a birth time; the modification time then stands in for it.
        const qint64 birthMsecs = (st.stx_mask & STATX_BTIME) ? statxMsecs(st.stx_btime) : mtimeMsecs;
        if (S_ISREG(st.stx_mode) && !fileSkippedByName && !isFlashBirth(birthMsecs)
            && opensForReading(dirFd, cname)) {
            // The readability test comes last in the condition, so its system call is spent only
            // on files that passed all the others.
            ListedFile file;
            file.device = makedev(st.stx_dev_major, st.stx_dev_minor);
            file.inode = st.stx_ino;
            file.size = qint64(st.stx_size);
            file.mtime = wholeSeconds(mtimeMsecs);
            file.nameLength = quint16(name.size());
            file.nameOffset = appendName(out, name);
            // Must come before the push_back: the present size is the index the file is about to
            // get.
            listAsKept(file.nameOffset, name, qint32(out->files.size()), -1);
            out->files.push_back(file);
        } else if (S_ISDIR(st.stx_mode) && !dirSkippedByName && !isFlashBirth(birthMsecs)) {
            // Folders get no readability test; one that cannot be opened later simply yields an
            // empty listing.
            ListedDir sub;
            sub.device = makedev(st.stx_dev_major, st.stx_dev_minor);
            sub.inode = st.stx_ino;
            sub.nameLength = quint16(name.size());
            sub.nameOffset = appendName(out, name);
            listAsKept(sub.nameOffset, name, -1, qint32(out->subDirs.size()));
            out->subDirs.push_back(sub);
        } else if (type != DT_UNKNOWN || S_ISREG(st.stx_mode) || S_ISDIR(st.stx_mode) || isLink(dirFd, cname)) {
            // For an entry whose type the folder did not report, only a regular file, a folder or
            // a link gets here; a socket or pipe stays out of the sort, as it does when its type
            // is known.
            listAsOther(name);
        }
    }
    ::closedir(dir);
    // The partial listing of a stopped call is sorted too; the result tells the caller that it is
    // incomplete.
    sortLikeToolkit(listed, otherNames, out);
    return completed;
}

// Follows links, and builds the device number as listDirectory does, so the two can be compared.
// Anything but a folder gives an identity that is not valid.
FileIdentity folderIdentity(const QByteArray &utf8Path)
{
    FileIdentity id;
    struct statx st;
    if (::statx(AT_FDCWD, utf8Path.constData(), AT_STATX_SYNC_AS_STAT, STATX_TYPE | STATX_INO, &st) == 0
        && S_ISDIR(st.stx_mode)) {
        id.device = makedev(st.stx_dev_major, st.stx_dev_minor);
        id.index = st.stx_ino;
        id.valid = true;
    }
    return id;
}

qsizetype longestOpenablePath()
{
    // PATH_MAX counts the closing null byte, so with 4096 the longest path has 4095 bytes.
    return PATH_MAX - 1;
}

#else

FileIdentity folderIdentity(const QByteArray &utf8Path)
{
    const QString path = QString::fromUtf8(utf8Path);
    // A path that is no folder gets the default identity, as in the Unix branch.
    if (!QFileInfo(path).isDir())
        return FileIdentity();
    return fileIdentity(path);
}

qsizetype longestOpenablePath()
{
    // Sets no limit, so a comparison with a path's length holds for any path.
    return std::numeric_limits<qsizetype>::max();
}

bool listDirectory(const QByteArray &utf8Path, const ListingRules &rules,
                   const std::atomic<bool> &stop, DirListing *out)
{
    return listDirectoryPortable(utf8Path, rules, stop, out);
}

#endif

// Entries that are not kept leave no trace here, since no sort follows that would need them. On a
// stop it returns false with what was listed so far still in out.
bool listDirectoryPortable(const QByteArray &utf8Path, const ListingRules &rules,
                           const std::atomic<bool> &stop, DirListing *out)
{
    const WalkFilter &filter = rules.filter();
    const QString folder = QString::fromUtf8(utf8Path);
    // Hidden entries are asked for in any case and dropped below if the filter says so. Without
    // QDir::System, pipes, sockets and devices are not asked for.
    const QStringList names = QDir(folder).entryList(
        QDir::Files | QDir::Hidden | QDir::AllDirs | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString &nameText : names) {
        if (stop.load(std::memory_order_relaxed))
            return false;
        const QByteArray name = nameText.toUtf8();
        if (!survivesNameEncoding(name) || !fitsListing(out, name))
            continue;
        const QString path = folder + QLatin1Char('/') + nameText;
        const QFileInfo info(path);
        const qint64 mtimeMsecs = info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch();
        const QDateTime birth = info.fileTime(QFileDevice::FileBirthTime);
        const qint64 birthMsecs = birth.isValid() ? birth.toMSecsSinceEpoch() : mtimeMsecs;
        // isFile and isDir follow links, so a link is treated as what it leads to; an entry that
        // is neither is passed over.
        if (info.isFile()) {
            if (isFlashBirth(birthMsecs) || isUnreadable(path) || rules.suffixExcluded(name)
                || (filter.skipHidden && info.isHidden()))
                continue;
            // The identity is looked up only once the file has passed every filter, which spares
            // that work for the others.
            const FileIdentity id = fileIdentity(path);
            ListedFile file;
            file.device = id.device;
            file.inode = id.index;
            file.size = info.size();
            file.mtime = wholeSeconds(mtimeMsecs);
            file.nameLength = quint16(name.size());
            file.nameOffset = appendName(out, name);
            out->files.push_back(file);
        } else if (info.isDir()) {
            if (isFlashBirth(birthMsecs) || (filter.skipHidden && info.isHidden()) || filter.skipSubDirs)
                continue;
            const FileIdentity id = fileIdentity(path);
            ListedDir sub;
            sub.device = id.device;
            sub.inode = id.index;
            sub.nameLength = quint16(name.size());
            sub.nameOffset = appendName(out, name);
            out->subDirs.push_back(sub);
        }
    }
    return true;
}
