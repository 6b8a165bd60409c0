#include "pathpieces.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Only search rights are needed on the way through a folder.
#ifdef O_PATH
const int throughFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
const int throughFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif
const int folderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Links followed on the way before a path counts as a loop, as the system
// counts them.
const int linkLimit = 40;

void closeKeepingErrno(int fd)
{
    const int saved = errno;
    ::close(fd);
    errno = saved;
}

// Whether the open folder is the one at realFolder: a link put in place of
// it, or of a folder above it, leads elsewhere.
bool isFolderAt(int folder, const QString &realFolder)
{
    char target[PATH_MAX + 1];
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(folder);
    const ssize_t length = ::readlink(self.constData(), target, sizeof target - 1);
    if (length > 0)
        return QFile::decodeName(QByteArray(target, length)) == realFolder;
    // Without /proc: the folder at that path now must be the open one.
    struct stat open;
    struct stat there;
    return ::fstat(folder, &open) == 0
        && ::lstat(QFile::encodeName(realFolder).constData(), &there) == 0 && S_ISDIR(there.st_mode)
        && open.st_dev == there.st_dev && open.st_ino == there.st_ino
        && QFileInfo(realFolder).canonicalFilePath() == realFolder;
}

QList<QByteArray> namesOf(const QByteArray &path)
{
    QList<QByteArray> names;
    for (const QByteArray &name : path.split('/')) {
        if (!name.isEmpty() && name != ".")
            names.append(name);
    }
    return names;
}

// The links of an absolute path resolved one name at a time, each looked at
// relative to the folder before: a path too long for realpath(). Empty when
// a name cannot be reached or the path leads to no folder.
QByteArray resolvedFolder(const QByteArray &path)
{
    QList<QByteArray> left = namesOf(path);
    QList<QByteArray> resolved;
    int at = ::open("/", throughFlags);
    if (at < 0)
        return {};
    int links = 0;
    bool fine = true;
    while (fine && !left.isEmpty()) {
        const QByteArray name = left.takeFirst();
        if (name == "..") {
            if (!resolved.isEmpty())
                resolved.removeLast();
            const int up = ::openat(at, "..", throughFlags);
            ::close(at);
            at = up;
            fine = at >= 0;
            continue;
        }
        struct stat st;
        if (::fstatat(at, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            fine = false;
        } else if (S_ISLNK(st.st_mode)) {
            QByteArray target(PATH_MAX, '\0');
            const ssize_t length =
                ::readlinkat(at, name.constData(), target.data(), size_t(target.size()));
            if (length <= 0 || length >= target.size() || ++links > linkLimit) {
                fine = false;
                continue;
            }
            target.truncate(length);
            left = namesOf(target) + left;
            if (target.startsWith('/')) {
                resolved.clear();
                ::close(at);
                at = ::open("/", throughFlags);
                fine = at >= 0;
            }
        } else if (S_ISDIR(st.st_mode)) {
            const int next = ::openat(at, name.constData(), throughFlags | O_NOFOLLOW);
            ::close(at);
            at = next;
            fine = at >= 0;
            resolved.append(name);
        } else {
            fine = false;
        }
    }
    if (at >= 0)
        ::close(at);
    if (!fine)
        return {};
    return "/" + resolved.join('/');
}

} // namespace

PathPlace::PathPlace(const QString &path)
    : PathPlace(QFile::encodeName(path))
{
}

PathPlace::PathPlace(const QByteArray &path)
    : fd(AT_FDCWD)
    , rest(path)
{
    const char *left = path.constData();
    qsizetype length = path.size();
    while (length >= PATH_MAX) {
        // Names are far shorter than PATH_MAX, so a piece always ends at a
        // separator; a leading one stays with the first piece.
        qsizetype cut = PATH_MAX - 1;
        while (cut > 0 && left[cut] != '/')
            --cut;
        if (cut == 0 && left[0] != '/') {
            errno = ENAMETOOLONG;
            reached = false;
            break;
        }
        const QByteArray piece(left, cut == 0 ? 1 : cut);
        const int next = ::openat(fd, piece.constData(), throughFlags);
        if (fd != AT_FDCWD)
            closeKeepingErrno(fd);
        fd = next;
        if (fd < 0) {
            fd = AT_FDCWD;
            reached = false;
            break;
        }
        left += cut + 1;
        length -= cut + 1;
    }
    if (reached)
        rest = QByteArray(left, length);
}

PathPlace::~PathPlace()
{
    if (fd != AT_FDCWD)
        closeKeepingErrno(fd);
}

int openFolderAnyLength(const QString &path)
{
    const PathPlace place(path);
    if (!place.isReached())
        return -1;
    return ::openat(place.folder(), place.name(), folderFlags);
}

QString realFolderPath(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    if (encoded.size() < PATH_MAX) {
        const QFileInfo info(path);
        return info.isDir() ? info.canonicalFilePath() : QString();
    }
    if (!encoded.startsWith('/'))
        return realFolderPath(QDir::current().absoluteFilePath(path));
    const QByteArray resolved = resolvedFolder(encoded);
    return resolved.isEmpty() ? QString() : QFile::decodeName(resolved);
}

int openRealFolder(const QString &realFolder)
{
    const QByteArray encoded = QFile::encodeName(realFolder);
    if (encoded.size() < PATH_MAX) {
        const int folder = ::open(encoded.constData(), folderFlags);
        if (folder >= 0 && !isFolderAt(folder, realFolder)) {
            ::close(folder);
            return -1;
        }
        return folder;
    }
    // Too long for /proc to name: each folder on the way is opened without
    // following a link, which is the same check.
    if (!encoded.startsWith('/'))
        return -1;
    int at = ::open("/", throughFlags);
    const QList<QByteArray> names = namesOf(encoded);
    for (qsizetype i = 0; at >= 0 && i < names.size(); ++i) {
        const bool last = i + 1 == names.size();
        if (names.at(i) == "..") {
            ::close(at);
            return -1;
        }
        const int next =
            ::openat(at, names.at(i).constData(), (last ? folderFlags : throughFlags) | O_NOFOLLOW);
        closeKeepingErrno(at);
        at = next;
    }
    return at;
}
