#include "recyclebin.h"

#include "renamenoreplace.h"
#include "trashinforecord.h"
#include "trashlocation.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The freedesktop.org trash, moved into by hand: Qt 6.4's QFile::moveToTrash
// retries without end when NAME.trashinfo would pass the name limit, writes
// Path= unencoded (a newline splits the record), never checks the record it
// writes (a full disk leaves an empty one) and moves into ./files of the
// working folder when the home trash is missing.

namespace {

// Names tried in the bin before a move gives up.
const int nameAttempts = 64;
const QByteArray infoSuffix = ".trashinfo";

// Closes a descriptor when it goes out of scope.
class Descriptor
{
public:
    explicit Descriptor(int fd)
        : fd(fd)
    {
    }
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return fd; }
    bool isOpen() const { return fd >= 0; }
    // Closes it now, as a written file must be to know its data went.
    bool close()
    {
        const int closing = fd;
        fd = -1;
        return ::close(closing) == 0;
    }

private:
    int fd;
};

int openFolder(const QString &path)
{
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// The longest name the folder takes.
int nameLimit(int folder)
{
    const long limit = ::fpathconf(folder, _PC_NAME_MAX);
    return limit > 0 && limit < 4096 ? int(limit) : NAME_MAX;
}

// The first bytes of name, at most limit of them, not cutting a UTF-8
// character in two.
QByteArray cutName(const QByteArray &name, qsizetype limit)
{
    if (name.size() <= limit)
        return name;
    qsizetype end = qMax<qsizetype>(0, limit);
    while (end > 0 && (uchar(name.at(end)) & 0xC0) == 0x80)
        --end;
    return name.left(end);
}

// The name tried at attempt k in a bin whose names, with ".trashinfo"
// added, must stay within limit bytes: the file's own name first, then with
// a number, then with a random token before its extension, cut to fit.
QByteArray nameInBin(const QByteArray &name, int attempt, int limit)
{
    const int room = limit - int(infoSuffix.size());
    QByteArray stem = name;
    QByteArray extension;
    const qsizetype dot = name.lastIndexOf('.');
    if (dot > 0 && name.size() - dot <= 16) {
        stem = name.left(dot);
        extension = name.mid(dot);
    }
    QByteArray mark;
    if (attempt > 0 && attempt < 10)
        mark = "." + QByteArray::number(attempt);
    else if (attempt >= 10)
        mark = "." + QByteArray::number(QRandomGenerator::global()->generate(), 16);
    if (attempt == 0 && name.size() <= room)
        return name;
    return cutName(stem, room - mark.size() - extension.size()) + mark + extension;
}

// Writes the whole record to a new file and reads it back: a record cut
// short (a full disk, no free inodes) must not pass for one. A file it made
// and could not fill goes again; error is errno, or EIO for a record that
// reads back otherwise.
bool writeRecord(int folder, const QByteArray &name, const QByteArray &record, int *error)
{
    Descriptor file(::openat(folder, name.constData(),
                             O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.isOpen()) {
        *error = errno;
        return false;
    }
    *error = 0;
    for (qsizetype done = 0; *error == 0 && done < record.size();) {
        const ssize_t wrote = ::write(file.get(), record.constData() + done,
                                      size_t(record.size() - done));
        if (wrote > 0)
            done += wrote;
        else if (wrote == 0 || errno != EINTR)
            *error = wrote == 0 ? EIO : errno;
    }
    // Not synced to the disk: at about 1.4 ms a file that would make a move
    // of a thousand take seconds. A failed write shows in write, read-back
    // or close; only a crash in between could leave a record cut short.
    if (*error == 0) {
        QByteArray back(record.size() + 1, '\0');
        const ssize_t read = ::pread(file.get(), back.data(), size_t(back.size()), 0);
        if (read != record.size() || back.left(record.size()) != record)
            *error = read < 0 ? errno : EIO;
    }
    if (!file.close() && *error == 0)
        *error = errno;
    if (*error == 0)
        return true;
    ::unlinkat(folder, name.constData(), 0);
    return false;
}

// The record's Path=: absolute in the home trash, relative to the top of the
// mount in a trash there.
QByteArray recordedPath(const TrashFolder &trash, const QString &realPath)
{
    if (trash.top.isEmpty())
        return QFile::encodeName(realPath);
    const QString top = trash.top == QLatin1String("/") ? trash.top : trash.top + "/";
    return QFile::encodeName(realPath.mid(top.size()));
}

QString resolvedPath(const TrashFolder &trash, const QString &reading)
{
    if (reading.startsWith(QLatin1Char('/')) || trash.top.isEmpty())
        return QDir::cleanPath(reading);
    return QDir::cleanPath(trash.top + "/" + reading);
}

QString infoPathOf(const TrashFolder &trash, const QString &pathInBin)
{
    return trash.path + "/info/" + QFileInfo(pathInBin).fileName() + ".trashinfo";
}

bool recordNames(const TrashFolder &trash, const QString &infoPath, const QString &realPath)
{
    QFile info(infoPath);
    if (QFileInfo(infoPath).isSymLink() || !info.open(QIODevice::ReadOnly))
        return false;
    for (const QString &reading : recordedPathReadings(info.read(64 * 1024))) {
        if (resolvedPath(trash, reading) == realPath)
            return true;
    }
    return false;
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
        && ::lstat(QFile::encodeName(realFolder).constData(), &there) == 0
        && S_ISDIR(there.st_mode) && open.st_dev == there.st_dev && open.st_ino == there.st_ino
        && QFileInfo(realFolder).canonicalFilePath() == realFolder;
}

} // namespace

bool moveToRecycleBin(const QString &path, BinnedFile *binned)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return false;
    const QString realFolder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (realFolder.isEmpty())
        return false;
    const TrashFolder trash = trashFolderFor(realFolder);
    if (trash.path.isEmpty())
        return false;
    const Descriptor files(openFolder(trash.path + "/files"));
    const Descriptor infos(openFolder(trash.path + "/info"));
    const Descriptor from(openFolder(realFolder));
    if (!files.isOpen() || !infos.isOpen() || !from.isOpen())
        return false;

    const QByteArray name = QFile::encodeName(info.fileName());
    const QString realPath = realFolder == QLatin1String("/") ? "/" + info.fileName()
                                                              : realFolder + "/" + info.fileName();
    const QByteArray record = trashInfoRecord(recordedPath(trash, realPath), QDateTime::currentDateTime());
    int limit = qMin(nameLimit(files.get()), nameLimit(infos.get()));
    // Bounded: a name taken or too long tries another, anything else fails.
    for (int attempt = 0; attempt < nameAttempts; ++attempt) {
        const QByteArray candidate = nameInBin(name, attempt, limit);
        if (candidate.isEmpty())
            return false;
        const QByteArray infoName = candidate + infoSuffix;
        int error = 0;
        if (!writeRecord(infos.get(), infoName, record, &error)) {
            if (error == EEXIST)
                continue;
            // A file system whose limit is below what it says.
            if (error == ENAMETOOLONG && limit > 32) {
                limit = qMin<int>(limit, int(infoName.size())) - 16;
                continue;
            }
            return false;
        }
        if (renameAtWithoutReplacing(from.get(), name.constData(), files.get(),
                                     candidate.constData())) {
            if (binned)
                *binned = {info.absoluteFilePath(),
                           trash.path + "/files/" + QFile::decodeName(candidate), realFolder};
            return true;
        }
        const int renameError = errno;
        // The record names a file that never came.
        ::unlinkat(infos.get(), infoName.constData(), 0);
        if (renameError != EEXIST)
            return false;
    }
    return false;
}

bool canRestoreFromRecycleBin()
{
    return true;
}

RestoreOutcome restoreFromRecycleBin(const BinnedFile &binned)
{
    // A link is what went when the row was a link to a file, as the walk
    // follows links: that link comes back.
    struct stat inBin;
    if (binned.pathInBin.isEmpty()
        || ::lstat(QFile::encodeName(binned.pathInBin).constData(), &inBin) != 0
        || !(S_ISREG(inBin.st_mode) || S_ISLNK(inBin.st_mode)))
        return RestoreOutcome::NotInBin;
    const TrashFolder trash = trashFolderHolding(binned.pathInBin);
    if (trash.path.isEmpty() || binned.realFolder.isEmpty())
        return RestoreOutcome::RecordMismatch;
    const QString name = QFileInfo(binned.originalPath).fileName();
    const QString realPath = QDir::cleanPath(binned.realFolder + "/" + name);
    const QString infoPath = infoPathOf(trash, binned.pathInBin);
    if (!recordNames(trash, infoPath, realPath))
        return RestoreOutcome::RecordMismatch;

    // Only into the folder the file left, reached now without a detour.
    const Descriptor folder(openFolder(binned.realFolder));
    if (!folder.isOpen() || !isFolderAt(folder.get(), binned.realFolder))
        return RestoreOutcome::Failed;
    const QByteArray encodedName = QFile::encodeName(name);
    struct stat taken;
    if (::fstatat(folder.get(), encodedName.constData(), &taken, AT_SYMLINK_NOFOLLOW) == 0)
        return RestoreOutcome::PlaceTaken;
    if (!renameAtWithoutReplacing(AT_FDCWD, QFile::encodeName(binned.pathInBin).constData(),
                                  folder.get(), encodedName.constData()))
        return errno == EEXIST ? RestoreOutcome::PlaceTaken : RestoreOutcome::Failed;
    QFile::remove(infoPath);
    return RestoreOutcome::Restored;
}
