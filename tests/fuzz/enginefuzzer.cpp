// libFuzzer target: the input describes a small tree of folders and files;
// the engine searches it in both modes, both depths, by digest and by name,
// and must give exactly what the plain pairwise reference search gives.
//
// Input: byte 0 picks the walk settings and how many top folders are
// searched; then a list of operations, one byte each, most followed by one or
// two argument bytes (see Op). Contents come from a small alphabet of sizes
// and fills, so equal files, same-size near misses and empty files are common.
#include "enginerun.h"
#include "filesystemfixtures.h"
#include "referencesearch.h"
#include "searchclock.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

constexpr int topFolderCount = 4;
constexpr int maxItems = 40;
constexpr int maxDepth = 5;
constexpr qint64 maxTreeBytes = 1 << 20;

enum Op {
    MakeDir,   // name: a sub-folder of the current folder, entered
    Up,        // back to the parent, not above the top folder
    Top,       // k: the current folder becomes top folder k
    WriteFile, // name, content
    EmptyFile, // name
    HardLink,  // name, target: a hard link to a file made before
    SymLink,   // name, target: a symbolic link to a file or folder made before
    BackDate,  // days: the last file's modification time moved back
    OpCount
};

// Names recur across folders and differ in case, extension, dots and spaces,
// so comparisons by name and the extension and hidden filters all get work.
const char *const names[] = {
    "a", "b", "c", "A", "a.txt", "A.TXT", "b.bin", "x.lnk", "y.tmp", "d.dat",
    ".hid", ".hid.txt", "sp ", "new\nline", "\xd0\xb4\xd1\x83\xd0\xb1.txt", "f.Lnk",
};
constexpr int nameCount = int(sizeof(names) / sizeof(names[0]));

// Sizes either side of the block sizes a reader or a sample is likely to use.
const int sizes[] = {1, 3, 64, 4095, 4096, 4097, 65537, 150000};

QByteArray content(quint8 code)
{
    const int size = sizes[code & 7];
    QByteArray bytes(size, (code & 8) ? 'y' : 'x');
    switch ((code >> 4) & 3) {
    case 1:
        bytes[0] = 'z';
        break;
    case 2:
        bytes[size - 1] = 'z';
        break;
    case 3:
        bytes[size / 2] = 'z';
        break;
    default:
        break;
    }
    return bytes;
}

class Input
{
public:
    Input(const uint8_t *data, size_t size) : data(data), size(size) {}
    bool atEnd() const { return pos >= size; }
    quint8 next() { return pos < size ? data[pos++] : 0; }

private:
    const uint8_t *data;
    size_t size;
    size_t pos = 0;
};

struct Tree
{
    QString root;
    QStringList tops;
    QStringList files; // regular files made, for links
    QStringList dirs;  // sub-folders made, for links
    QStringList log;   // what was made, for a failure report
};

void buildTree(Input &in, Tree &tree)
{
    QString current = tree.tops[0];
    int depth = 0;
    int items = 0;
    qint64 bytes = 0;
    while (!in.atEnd() && items < maxItems) {
        const int op = in.next() % OpCount;
        const auto nameArg = [&] { return QString::fromUtf8(names[in.next() % nameCount]); };
        switch (op) {
        case MakeDir: {
            const QString path = current + "/" + nameArg();
            if (depth >= maxDepth || QFileInfo::exists(path) || !QDir().mkdir(path))
                break;
            current = path;
            ++depth;
            ++items;
            tree.dirs << path;
            tree.log << "dir  " + path;
            break;
        }
        case Up:
            if (depth > 0) {
                current = current.left(current.lastIndexOf('/'));
                --depth;
            }
            break;
        case Top:
            current = tree.tops[in.next() % topFolderCount];
            depth = 0;
            break;
        case WriteFile:
        case EmptyFile: {
            const QString path = current + "/" + nameArg();
            const QByteArray data = op == WriteFile ? content(in.next()) : QByteArray();
            if (QFileInfo::exists(path) || bytes + data.size() > maxTreeBytes)
                break;
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
                std::abort();
            bytes += data.size();
            ++items;
            tree.files << path;
            tree.log << QString("file %1 (%2 bytes, code %3)").arg(path).arg(data.size())
                            .arg(data.isEmpty() ? 0 : int(data[0]));
            break;
        }
        case HardLink:
        case SymLink: {
            const QString path = current + "/" + nameArg();
            const QStringList targets = op == HardLink ? tree.files : tree.files + tree.dirs;
            const quint8 pick = in.next();
            if (targets.isEmpty() || QFileInfo::exists(path) || QFileInfo(path).isSymLink())
                break;
            const QString target = targets[pick % targets.size()];
            const bool ok = op == HardLink ? makeHardLink(target, path) : QFile::link(target, path);
            if (!ok)
                break;
            ++items;
            tree.log << QString("%1 %2 -> %3").arg(op == HardLink ? "hard" : "sym ", path, target);
            break;
        }
        case BackDate: {
            const quint8 days = in.next();
            if (tree.files.isEmpty())
                break;
            QFile file(tree.files.last());
            if (file.open(QIODevice::ReadWrite))
                file.setFileTime(QDateTime::currentDateTimeUtc().addDays(-1 - days),
                                 QFileDevice::FileModificationTime);
            break;
        }
        }
    }
}

SearchSettings walkSettings(quint8 code)
{
    SearchSettings s;
    s.excludeHide = code & 1;
    s.excludeSub = code & 2;
    switch ((code >> 2) & 3) {
    case 1:
        s.excludeEnable = true;
        s.excludeExt = "tmp  DAT";
        s.excludeLnk = true;
        break;
    case 2:
        s.admitEnable = true;
        s.admitExt = " txt bin ";
        break;
    case 3:
        s.excludeEnable = false;
        s.excludeLnk = false;
        break;
    default:
        break;
    }
    return s;
}

[[noreturn]] void fail(const QString &what, const SearchJob &job, const Tree &tree, const SearchOutcome &want,
                       const SearchOutcome &got)
{
    QString text = "engine fuzzer: " + what + "\n" + job.describe() + "\ntree:\n  " + tree.log.join("\n  ")
                   + "\nreference:\n" + describeResults(want.results, tree.root) + want.notices.join(' ')
                   + "\nengine:\n" + describeResults(got.results, tree.root) + got.notices.join(' ') + "\n";
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::abort();
}

struct Session
{
    std::unique_ptr<QCoreApplication> app;
    std::unique_ptr<QTemporaryDir> home;
};

Session &session()
{
    static Session s = [] {
        Session made;
        static int argc = 1;
        static char name[] = "enginefuzzer";
        static char *argv[] = {name, nullptr};
        made.app = std::make_unique<QCoreApplication>(argc, argv);
        made.home = std::make_unique<QTemporaryDir>();
        if (!made.home->isValid())
            std::abort();
        // Nothing of the user's: no set.conf from the current folder, no home.
        qputenv("HOME", made.home->path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", (made.home->path() + "/data").toLocal8Bit());
        QDir::setCurrent(made.home->path());
        // Files written a moment ago count as settled.
        SearchClock::setOffsetMsecs(60 * 1000);
        return made;
    }();
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Session &s = session();
    if (size == 0)
        return 0;
    Input in(data, size);
    const quint8 settingsCode = in.next();

    Tree tree;
    tree.root = s.home->path() + "/tree";
    QDir(tree.root).removeRecursively();
    QDir().mkpath(tree.root);
    for (int i = 0; i < topFolderCount; ++i) {
        tree.tops << tree.root + "/t" + QString::number(i);
        QDir().mkdir(tree.tops.last());
    }
    buildTree(in, tree);

    SearchJob job;
    job.settings = walkSettings(settingsCode);
    job.dirPaths = tree.tops.mid(0, 1 + ((settingsCode >> 4) & 3));
    for (const char *mode : {"compAll", "compFirst"}) {
        for (const bool byDigest : {true, false}) {
            for (const bool depthAll : {true, false}) {
                job.mode = mode;
                job.settings.contrastMd5 = byDigest;
                job.settings.contrastName = !byDigest;
                job.settings.depthAll = depthAll;
                job.settings.depthFirst = !depthAll;
                const SearchOutcome want = referenceSearch(job);
                QString faults;
                const SearchOutcome got = runEngine(job, &faults);
                if (!faults.isEmpty())
                    fail("notice faults: " + faults, job, tree, want, got);
                if (!sameEntries(got.results, want.results))
                    fail("results differ", job, tree, want, got);
                if (got.notices != want.notices)
                    fail("notices differ", job, tree, want, got);
            }
        }
    }
    QDir(tree.root).removeRecursively();
    return 0;
}
