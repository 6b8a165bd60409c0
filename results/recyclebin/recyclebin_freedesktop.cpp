#include "recyclebin.h"

#include "binmovehook.h"
#include "pathpieces.h"
#include "pathstatus.h"
#include "renamenoreplace.h"
#include "systemreason.h"
#include "trashinforecord.h"
#include "trashlocation.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <memory>
#include <vector>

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

// Also a folder whose path is too long for one call, as the search reaches it.
int openFolder(const QString &path)
{
    return openFolderAnyLength(path);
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

// Writes the whole record to a new file, reads it back and starts its
// write-out, leaving it open for flushRecords: a record cut short (a full
// disk, no free inodes) must not pass for one. A file it made and could not
// fill goes again. The descriptor, or -1 with error set to errno, or EIO for
// a record that reads back otherwise.
int writeRecord(int folder, const QByteArray &name, const QByteArray &record, int *error)
{
    const int fd = ::openat(folder, name.constData(),
                            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = errno;
        return -1;
    }
    *error = 0;
    for (qsizetype done = 0; *error == 0 && done < record.size();) {
        const ssize_t wrote = ::write(fd, record.constData() + done, size_t(record.size() - done));
        if (wrote > 0)
            done += wrote;
        else if (wrote == 0 || errno != EINTR)
            *error = wrote == 0 ? EIO : errno;
    }
    if (*error == 0) {
        QByteArray back(record.size() + 1, '\0');
        const ssize_t read = ::pread(fd, back.data(), size_t(back.size()), 0);
        if (read != record.size() || back.left(record.size()) != record)
            *error = read < 0 ? errno : EIO;
    }
    if (*error == 0) {
        // Started now, so that the flush of a batch waits for writes already
        // under way instead of starting them one after another.
        ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        return fd;
    }
    ::close(fd);
    ::unlinkat(folder, name.constData(), 0);
    return -1;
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

// A record names a path of any length, percent-encoded: up to three bytes
// for each of its own. Larger is none of ours.
const qint64 maxRecordSize = qint64(64) << 20;

QString infoPathOf(const TrashFolder &trash, const QString &pathInBin)
{
    return trash.path + "/info/" + QFileInfo(pathInBin).fileName() + ".trashinfo";
}

bool recordNames(const TrashFolder &trash, const QString &infoPath, const QString &realPath)
{
    QFile info(infoPath);
    if (QFileInfo(infoPath).isSymLink() || !info.open(QIODevice::ReadOnly)
        || info.size() > maxRecordSize)
        return false;
    for (const QString &reading : recordedPathReadings(info.readAll())) {
        if (resolvedPath(trash, reading) == realPath)
            return true;
    }
    return false;
}

// How many records one flush makes durable: a flush costs about what one
// record's flush does, and each waiting file holds four descriptors.
const qsizetype movesPerFlush = 64;

// A file on its way to the bin: its record written, the file not yet renamed.
struct PendingMove
{
    bool ready = false;
    QString originalPath; // absolute, as given
    QString realFolder;
    QString trashPath;
    QByteArray name;       // in realFolder
    struct stat seen = {}; // what name was when checked, links not followed
    QByteArray record;
    int limit = NAME_MAX;
    int attempt = 0;
    QByteArray candidate; // the name in files/, its record candidate + ".trashinfo"
    std::unique_ptr<Descriptor> files;
    std::unique_ptr<Descriptor> infos;
    std::unique_ptr<Descriptor> from;
    std::unique_ptr<Descriptor> recordFile; // open until flushed
    QString whyNot;                         // why it stays, once it does
};

// Where no trash can be used for the file's folder.
QString noBinText()
{
    return QStringLiteral("此位置没有可用的回收站");
}

// Says why the move stays undone, from errno as the failed call left it;
// false, for the caller to return.
bool failWith(PendingMove *move, int error)
{
    move->whyNot = error != 0 ? errnoReasonText(error) : QStringLiteral("未知原因");
    return false;
}

// The same for the file itself, which may have gone since it was found.
bool fileFailed(PendingMove *move, int error)
{
    if (error == ENOENT || error == ENOTDIR) {
        move->whyNot = commonReasonText(CommonReason::NotFound);
        return false;
    }
    return failWith(move, error);
}

// What a move of path needs: the file checked, its trash found, the
// folders opened and its record composed.
bool setUpMove(const QString &path, PendingMove *move)
{
    // Reached as the search reached it, also past the length of one call;
    // the toolkit serves only to take the path apart.
    if (path.isEmpty() || !pathStatus(path).isFile())
        return fileFailed(move, ENOENT);
    const QFileInfo info(path);
    move->realFolder = realFolderPath(info.absolutePath());
    if (move->realFolder.isEmpty())
        return failWith(move, errno);
    const TrashFolder trash = trashFolderFor(move->realFolder);
    if (trash.path.isEmpty()) {
        move->whyNot = noBinText();
        return false;
    }
    move->trashPath = trash.path;
    move->files = std::make_unique<Descriptor>(openFolder(trash.path + "/files"));
    if (!move->files->isOpen())
        return failWith(move, errno);
    move->infos = std::make_unique<Descriptor>(openFolder(trash.path + "/info"));
    if (!move->infos->isOpen())
        return failWith(move, errno);
    move->from = std::make_unique<Descriptor>(openFolder(move->realFolder));
    if (!move->from->isOpen())
        return failWith(move, errno);
    move->originalPath = info.absoluteFilePath();
    move->name = QFile::encodeName(info.fileName());
    // The file itself, or a link to one (the walk follows links): what
    // renameIntoBin checks it moved.
    if (::fstatat(move->from->get(), move->name.constData(), &move->seen, AT_SYMLINK_NOFOLLOW) != 0)
        return fileFailed(move, errno);
    if (!(S_ISREG(move->seen.st_mode) || S_ISLNK(move->seen.st_mode)))
        return fileFailed(move, ENOENT);
    const QString realPath = move->realFolder == QLatin1String("/")
        ? "/" + info.fileName()
        : move->realFolder + "/" + info.fileName();
    move->record = trashInfoRecord(recordedPath(trash, realPath), QDateTime::currentDateTime());
    move->limit = qMin(nameLimit(move->files->get()), nameLimit(move->infos->get()));
    return true;
}

// Writes the record under the first name from attempt firstAttempt on that
// neither files/ nor info/ holds. Bounded: a name taken or too long tries
// another, anything else fails.
bool reserveName(PendingMove *move, int firstAttempt)
{
    int lastError = EEXIST;
    for (int attempt = firstAttempt; attempt < nameAttempts; ++attempt) {
        const QByteArray candidate = nameInBin(move->name, attempt, move->limit);
        if (candidate.isEmpty())
            return failWith(move, ENAMETOOLONG);
        struct stat taken;
        if (::fstatat(move->files->get(), candidate.constData(), &taken, AT_SYMLINK_NOFOLLOW) == 0)
            continue;
        const QByteArray infoName = candidate + infoSuffix;
        int error = 0;
        const int fd = writeRecord(move->infos->get(), infoName, move->record, &error);
        if (fd >= 0) {
            move->attempt = attempt;
            move->candidate = candidate;
            move->recordFile = std::make_unique<Descriptor>(fd);
            return true;
        }
        lastError = error;
        if (error == EEXIST)
            continue;
        // A file system whose limit is below what it says.
        if (error == ENAMETOOLONG && move->limit > 32) {
            move->limit = qMin<int>(move->limit, int(infoName.size())) - 16;
            continue;
        }
        return failWith(move, error);
    }
    return failWith(move, lastError);
}

void dropRecord(PendingMove *move)
{
    move->recordFile.reset();
    ::unlinkat(move->infos->get(), (move->candidate + infoSuffix).constData(), 0);
    move->ready = false;
}

// Makes the records of the ready moves durable before any file is renamed:
// after a power cut a file is then either in its place or in the bin with
// its whole record, never in files/ beside an empty one. The data of each
// record, then each info/ folder once, for the names they list.
void flushRecords(std::vector<PendingMove> *moves)
{
    std::vector<const Descriptor *> folders;
    for (PendingMove &move : *moves) {
        if (!move.ready)
            continue;
        if (::fdatasync(move.recordFile->get()) != 0 || !move.recordFile->close()) {
            failWith(&move, errno);
            dropRecord(&move);
            continue;
        }
        move.recordFile.reset();
        struct stat folder;
        if (::fstat(move.infos->get(), &folder) != 0) {
            failWith(&move, errno);
            dropRecord(&move);
            continue;
        }
        const bool known = std::any_of(folders.begin(), folders.end(), [&](const Descriptor *seen) {
            struct stat other;
            return ::fstat(seen->get(), &other) == 0 && other.st_dev == folder.st_dev
                && other.st_ino == folder.st_ino;
        });
        if (!known)
            folders.push_back(move.infos.get());
    }
    for (const Descriptor *folder : folders) {
        if (::fsync(folder->get()) == 0)
            continue;
        const int error = errno;
        for (PendingMove &move : *moves) {
            if (move.ready && move.infos.get() == folder) {
                failWith(&move, error);
                dropRecord(&move);
            }
        }
    }
}

// Whether what lies in files/ under the record's name is what was checked:
// another program may have put a folder, a link or another file in its
// place in between.
bool movedWhatWasSeen(const PendingMove &move)
{
    struct stat landed;
    return ::fstatat(move.files->get(), move.candidate.constData(), &landed, AT_SYMLINK_NOFOLLOW)
        == 0
        && landed.st_dev == move.seen.st_dev && landed.st_ino == move.seen.st_ino
        && (landed.st_mode & S_IFMT) == (move.seen.st_mode & S_IFMT);
}

// The file into files/ under its record's name; a name taken meanwhile
// tries the next one, with a record of its own made durable first. What
// came instead of the file checked goes back where it was.
bool renameIntoBin(PendingMove *move)
{
    for (;;) {
        runBinMoveHook(move->originalPath);
        if (renameAtWithoutReplacing(move->from->get(), move->name.constData(), move->files->get(),
                                     move->candidate.constData())) {
            if (movedWhatWasSeen(*move))
                return true;
            // Left in the bin with its record only when its place is taken again.
            if (renameAtWithoutReplacing(move->files->get(), move->candidate.constData(),
                                         move->from->get(), move->name.constData()))
                dropRecord(move);
            move->whyNot = QStringLiteral("文件在移动时被其他程序替换了");
            return false;
        }
        const int error = errno;
        // The record names a file that never came.
        dropRecord(move);
        if (error != EEXIST)
            return fileFailed(move, error);
        if (!reserveName(move, move->attempt + 1))
            return false;
        move->ready = true;
        std::vector<PendingMove> one;
        one.push_back(std::move(*move));
        flushRecords(&one);
        *move = std::move(one.front());
        if (!move->ready)
            return false;
    }
}

} // namespace

bool moveToRecycleBin(const QString &path, BinnedFile *binned, QString *whyNot)
{
    QList<BinnedFile> went;
    QStringList why;
    const bool moved =
        moveAllToRecycleBin({path}, binned ? &went : nullptr, {}, whyNot ? &why : nullptr).value(0);
    if (binned && moved)
        *binned = went.first();
    if (whyNot)
        *whyNot = why.value(0);
    return moved;
}

QList<bool> moveAllToRecycleBin(const QStringList &paths, QList<BinnedFile> *binned,
                                const BinMoveGate &mayMove, QStringList *whyNot)
{
    QList<bool> moved(paths.size(), false);
    if (binned)
        *binned = QList<BinnedFile>(paths.size());
    if (whyNot)
        *whyNot = QStringList(paths.size(), QString());
    // A part at a time, each file holding four descriptors until it goes.
    for (qsizetype first = 0; first < paths.size(); first += movesPerFlush) {
        const qsizetype count = qMin<qsizetype>(movesPerFlush, paths.size() - first);
        std::vector<PendingMove> part(static_cast<size_t>(count));
        for (qsizetype i = 0; i < count; ++i) {
            PendingMove &move = part[size_t(i)];
            move.ready = setUpMove(paths.at(first + i), &move) && reserveName(&move, 0);
        }
        flushRecords(&part);
        for (qsizetype i = 0; i < count; ++i) {
            PendingMove &move = part[size_t(i)];
            if (!move.ready) {
                if (whyNot)
                    (*whyNot)[first + i] = move.whyNot;
                continue;
            }
            if (mayMove && !mayMove(first + i)) {
                dropRecord(&move);
                continue;
            }
            if (!renameIntoBin(&move)) {
                if (whyNot)
                    (*whyNot)[first + i] = move.whyNot;
                continue;
            }
            moved[first + i] = true;
            if (binned)
                (*binned)[first + i] = {move.originalPath,
                                        move.trashPath + "/files/"
                                            + QFile::decodeName(move.candidate),
                                        move.realFolder};
        }
    }
    return moved;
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
    const Descriptor folder(openRealFolder(binned.realFolder));
    if (!folder.isOpen())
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
