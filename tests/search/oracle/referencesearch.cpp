/*
 * Runs a duplicate-file search in plain pairwise steps, giving results and notices that another
 * implementation can be held against. The search folders are walked in turn with one shared set of
 * entered folders, the paths to one physical file are reduced to a single one, and each remaining
 * file gets a comparison key. The grouping loops then compare keys and fill the flat result list
 * held in Run, next to the notices and the stop flag. The remaining functions split, compare and
 * print such results, and judge whether a stopped run is a proper beginning of a full one.
 */
#include "referencesearch.h"

#include "fileidentity.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <map>
#include <set>
#include <utility>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

struct PlainFilter
{
    QStringList admitExts;
    QStringList excludeExts;
    bool skipHidden = false;
    bool skipSubFolders = false;
};

// The admit list takes precedence: while admitEnable is set, the exclude list and excludeLnk are
// ignored, even when the admit text is blank.
PlainFilter plainFilter(const SearchSettings &s)
{
    PlainFilter f;
    if (s.admitEnable) {
        // Splitting a blank text would give one empty extension, and as an admit list that would
        // let in only files without a suffix. A text of " JPG  png " becomes "jpg" and "png".
        if (!s.admitExt.trimmed().isEmpty())
            f.admitExts = s.admitExt.simplified().toLower().split(' ');
    } else if (s.excludeEnable) {
        if (!s.excludeExt.trimmed().isEmpty())
            f.excludeExts = s.excludeExt.simplified().toLower().split(' ');
        if (s.excludeLnk)
            f.excludeExts << "lnk";
    }
    f.skipHidden = s.excludeHide;
    f.skipSubFolders = s.excludeSub;
    return f;
}

QStringList listFolder(const QString &folder)
{
    // The order QDir::NoSort falls back to, the default of every QDir, written out.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::AllDirs | QDir::NoDotAndDotDot,
                                  QDir::Name | QDir::IgnoreCase);
}

bool skipFile(const QString &path, const PlainFilter &f)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return true;
    // The trial open leaves out files that exist but cannot be read, so they get no key and do not
    // count towards the notices.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    file.close();
    // Only the part after the last dot counts: "a.tar.gz" is matched as "gz". A name without a dot
    // has an empty suffix and fails a non-empty admit list.
    const QString suffix = info.suffix().toLower();
    if (!f.admitExts.isEmpty() && !f.admitExts.contains(suffix))
        return true;
    if (!f.excludeExts.isEmpty() && f.excludeExts.contains(suffix))
        return true;
    return f.skipHidden && info.isHidden();
}

// walked holds the canonical path of every folder entered in this search, so
// a link back to an ancestor (or to any folder seen before) is not followed.
void collectSubFolders(const QString &folder, const PlainFilter &f, QSet<QString> &walked, QStringList &out)
{
    for (const QString &name : listFolder(folder)) {
        const QString path = folder + "/" + name;
        const QFileInfo info(path);
        if (!info.isDir())
            continue;
        if (f.skipHidden && info.isHidden())
            continue;
        // Nothing is added to walked here, so a sub-folder that is also a search folder is still
        // collected in its own turn.
        if (f.skipSubFolders)
            continue;
        const QString canonical = info.canonicalFilePath();
        if (walked.contains(canonical))
            continue;
        // Marked before the recursion, so that a link further down leading back here is not
        // followed.
        walked.insert(canonical);
        out << path;
        collectSubFolders(path, f, walked, out);
    }
}

// A search folder that does not exist, or that was entered during an earlier one, yields no files.
// Given A and then A/sub, with sub-folders walked, the files of A/sub are listed under A.
QStringList collectOne(const QString &folder, const PlainFilter &f, QSet<QString> &walked)
{
    QStringList files;
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || walked.contains(canonical))
        return files;
    walked.insert(canonical);
    QStringList dirs;
    collectSubFolders(folder, f, walked, dirs);
    // Put in front after the walk, so that the folder's own files come before those of its
    // sub-folders.
    dirs.prepend(folder);
    for (const QString &dir : std::as_const(dirs)) {
        for (const QString &name : listFolder(dir)) {
            const QString path = dir + "/" + name;
            if (!skipFile(path, f))
                files << path;
        }
    }
    return files;
}

// Per folder of dirPaths, its files; of the paths to one physical file only
// one is kept: the first that is no symbolic link, or the first of all when
// every one is.
QList<QStringList> collectPerFolder(const QStringList &dirPaths, const SearchSettings &settings)
{
    const PlainFilter f = plainFilter(settings);
    QSet<QString> walked;
    using Id = std::pair<quint64, quint64>;
    struct Found
    {
        qsizetype folder;
        QString path;
        // False when no identity could be read; such a file is kept and not merged with another.
        bool identified;
        Id id;
    };
    QList<Found> found;
    for (qsizetype i = 0; i < dirPaths.size(); ++i) {
        for (const QString &path : collectOne(dirPaths[i], f, walked)) {
            Found file{i, path, false, Id()};
#ifdef Q_OS_UNIX
            struct stat st;
            // stat follows symbolic links, so a link gets the device and inode of its target and
            // both count as one file.
            if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
                file.identified = true;
                file.id = {quint64(st.st_dev), quint64(st.st_ino)};
            }
#else
            const FileIdentity id = fileIdentity(path);
            file.identified = id.valid;
            file.id = {id.device, id.index};
#endif
            found << file;
        }
    }
    // Maps each identity to the index in found of the path to keep. The index moves at most once,
    // from a link to the first path that is none: if 0/l links to 1/a, it starts at 0/l and moves
    // to 1/a.
    std::map<Id, qsizetype> keptAt;
    for (qsizetype i = 0; i < found.size(); ++i) {
        if (!found[i].identified)
            continue;
        const auto at = keptAt.find(found[i].id);
        if (at == keptAt.end())
            keptAt.emplace(found[i].id, i);
        else if (QFileInfo(found[at->second].path).isSymbolicLink()
                 && !QFileInfo(found[i].path).isSymbolicLink())
            at->second = i;
    }
    // One list per search folder, empty ones included, so that index 0 stays the first folder for
    // compFirst. A kept path stands at its own place in collection order, not at that of a link it
    // displaced.
    QList<QStringList> perFolder(dirPaths.size());
    for (qsizetype i = 0; i < found.size(); ++i) {
        if (!found[i].identified || keptAt[found[i].id] == i)
            perFolder[found[i].folder] << found[i].path;
    }
    return perFolder;
}

struct PlainKey
{
    QString path;
    // The hex MD5 of the content, or the bare file name; two files are duplicates when their keys
    // are equal.
    QString key;
};

// A file that cannot be read now is left out rather than given the digest of
// nothing.
QList<PlainKey> plainKeys(const QStringList &paths, bool byDigest)
{
    QList<PlainKey> keys;
    for (const QString &path : paths) {
        if (byDigest) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            // Empty files all get the same digest and so match each other.
            keys << PlainKey{path, QString::fromLatin1(
                QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex())};
        } else {
            // The name keeps its case, so Report.doc and report.doc are different keys.
            keys << PlainKey{path, path.mid(path.lastIndexOf('/') + 1)};
        }
    }
    return keys;
}

DupEntry newEntry(const QString &path, bool isFirst)
{
    DupEntry e;
    e.path = path;
    // Integer division leaves whole seconds: 1999 ms becomes 1.
    e.mtime = QFileInfo(path).fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch() / 1000;
    e.isFirst = isFirst;
    e.delivered = 0;
    return e;
}

int indexOfPath(const QList<DupEntry> &results, const QString &path)
{
    for (int j = 0; j < results.size(); ++j) {
        if (results[j].path == path)
            return j;
    }
    return -1;
}

// Returns false when the inner loop is to end: file k is already stored.
bool handlePair(QList<DupEntry> &results, const QString &pathI, const QString &pathK, bool depthAll)
{
    if (indexOfPath(results, pathK) >= 0)
        return false;
    // File i may already be stored by an earlier pair. Without depthAll it then takes no further
    // copy, yet the result is still true and the caller's loop goes on.
    const int p = indexOfPath(results, pathI);
    if (p < 0) {
        results.append(newEntry(pathI, true));
        results.append(newEntry(pathK, false));
    } else if (depthAll) {
        // Inserting right behind the head reverses the later copies: a with b, then with c, gives
        // a, c, b.
        results.insert(p + 1, newEntry(pathK, false));
    }
    return true;
}

// The notices and the stop flag of one reference run. A stop can be asked for
// inside a given notice, as a handler connected directly would do.
struct Run
{
    SearchOutcome out;
    int stopAtNotice = -1;
    bool stop = false;

    void notify(const QString &type)
    {
        // The size before appending is the index of this notice, so the default of -1 never
        // matches.
        if (out.notices.size() == stopAtNotice)
            stop = true;
        out.notices << type;
    }
};

void groupAll(const QList<PlainKey> &keys, bool depthAll, Run &run)
{
    if (keys.isEmpty() || run.stop)
        return;
    const int n = keys.size();
    // Every (step + 1)th file sends a notice. For n = 17 the step is 2, and files 3, 6, 9, 12 and
    // 15 send one.
    const int step = n / 8;
    int counter = 0;
    for (int i = 0;; ++i) {
        if (++counter > step) {
            run.notify("progress");
            counter = 0;
        }
        // The loop's only end without a stop. It comes after the counting, so the last file can
        // still send a notice although it has no later file to be compared with.
        if (i == n - 1)
            return;
        for (int k = i + 1; k < n; ++k) {
            if (run.stop)
                return;
            if (keys[i].key != keys[k].key)
                continue;
            // A later file that is stored already was put there by an earlier i, so the rest of
            // this pass is given up.
            if (!handlePair(run.out.results, keys[i].path, keys[k].path, depthAll))
                break;
        }
        if (run.stop)
            return;
    }
}

// Heads come only from first and members only from others, so copies within one side alone are not
// reported. The notices are counted over first, whatever the size of others.
void groupFirst(const QList<PlainKey> &first, const QList<PlainKey> &others, bool depthAll, Run &run)
{
    if (first.isEmpty() || run.stop)
        return;
    const int n = first.size();
    const int step = n / 8;
    int counter = 0;
    for (const PlainKey &a : first) {
        if (run.stop)
            return;
        if (++counter > step) {
            run.notify("progress");
            counter = 0;
        }
        for (const PlainKey &b : others) {
            if (run.stop)
                break;
            if (a.key != b.key)
                continue;
            if (!handlePair(run.out.results, a.path, b.path, depthAll))
                break;
        }
    }
}

} // namespace

QString SearchJob::describe() const
{
    const SearchSettings &s = settings;
    return QString("mode=%1 contrastMd5=%2 contrastName=%3 depthAll=%4 excludeHide=%5 excludeSub=%6 "
                   "admit=%7 '%8' exclude=%9 '%10' lnk=%11 folders=%12")
        .arg(mode).arg(s.contrastMd5).arg(s.contrastName).arg(s.depthAll).arg(s.excludeHide)
        .arg(s.excludeSub).arg(s.admitEnable).arg(s.admitExt).arg(s.excludeEnable).arg(s.excludeExt)
        .arg(s.excludeLnk).arg(dirPaths.size());
}

QStringList referenceCollect(const QStringList &dirPaths, const SearchSettings &settings)
{
    QStringList all;
    for (const QStringList &files : collectPerFolder(dirPaths, settings))
        all << files;
    return all;
}

SearchOutcome referenceSearch(const SearchJob &job, int stopAtNotice)
{
    Run run;
    run.stopAtNotice = stopAtNotice;
    run.notify("progress");
    // Names are compared only when that alone is asked for.
    const bool byDigest = job.settings.contrastMd5 || !job.settings.contrastName;
    // The only notice before the keys is the start one, so a stop can only
    // come before the first folder; the walk then does not run at all.
    const QList<QStringList> perFolder = run.stop ? QList<QStringList>()
                                                  : collectPerFolder(job.dirPaths, job.settings);
    if (job.mode == "compAll") {
        QStringList all;
        for (const QStringList &files : perFolder)
            all << files;
        groupAll(plainKeys(all, byDigest), job.settings.depthAll, run);
    } else if (job.mode == "compFirst") {
        QStringList others;
        for (int i = 1; i < perFolder.size(); ++i)
            others << perFolder[i];
        // perFolder is empty after a stop in the start notice or when no folder was given, and
        // first() needs an element.
        const QStringList first = perFolder.isEmpty() ? QStringList() : perFolder.first();
        groupFirst(plainKeys(first, byDigest), plainKeys(others, byDigest), job.settings.depthAll, run);
    }
    // These two are sent after a stop as well, so even the shortest run has three notices.
    run.notify("progress");
    run.notify("End Signal");
    return run.out;
}

int stageNoticeCount(int n)
{
    // The closed form of the counter in the grouping loops: 8 gives 8 / 2 = 4, 17 gives 17 / 3 = 5
    // and 64 gives 64 / 9 = 7.
    return n <= 0 ? 0 : n / (n / 8 + 1);
}

QList<QList<DupEntry>> splitGroups(const QList<DupEntry> &results)
{
    QList<QList<DupEntry>> groups;
    for (const DupEntry &e : results) {
        // A list that starts with a member still opens a group, which keeps last() valid.
        if (e.isFirst || groups.isEmpty())
            groups.append(QList<DupEntry>());
        groups.last().append(e);
    }
    return groups;
}

static bool sameEntry(const DupEntry &a, const DupEntry &b)
{
    return a.path == b.path && a.mtime == b.mtime && a.isFirst == b.isFirst && a.delivered == b.delivered;
}

bool sameEntries(const QList<DupEntry> &a, const QList<DupEntry> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (!sameEntry(a[i], b[i]))
            return false;
    }
    return true;
}

QString stoppedResultsFault(const QList<DupEntry> &stopped, const QList<DupEntry> &full, bool depthAll)
{
    if (!stopped.isEmpty() && !stopped.first().isFirst)
        return "results do not start with a head";
    QSet<QString> paths;
    for (const DupEntry &e : stopped) {
        if (paths.contains(e.path))
            return "stored twice: " + e.path;
        paths.insert(e.path);
    }
    const QList<QList<DupEntry>> got = splitGroups(stopped);
    const QList<QList<DupEntry>> want = splitGroups(full);
    // Past this check, want[j] exists for every j below.
    if (got.size() > want.size())
        return QString("%1 groups, a full search stores %2").arg(got.size()).arg(want.size());
    for (int j = 0; j < got.size(); ++j) {
        const QList<DupEntry> &g = got[j];
        const QList<DupEntry> &w = want[j];
        if (g.size() < 2)
            return QString("group %1 has no member").arg(j);
        if (!sameEntry(g.first(), w.first()))
            return QString("group %1 has head %2, expected %3").arg(j).arg(g.first().path, w.first().path);
        // One head's group is finished before the next head is stored, so every group but the last
        // must be complete. Without depthAll a group is a pair stored in one step, so the last
        // must be complete too.
        if (j < got.size() - 1 || !depthAll) {
            if (!sameEntries(g, w))
                return QString("group %1 differs from the full search's").arg(j);
            continue;
        }
        // Members are inserted behind the head, so the ones stored before the
        // stop are the last ones of the full group.
        const int members = g.size() - 1;
        // The bound keeps the tail below from reaching the full group's head. With a, c, b in full
        // and a, b when stopped, members is 1 and w.mid(2) is just b.
        if (members > w.size() - 1)
            return QString("group %1 has more members than in the full search").arg(j);
        if (!sameEntries(g.mid(1), w.mid(w.size() - members)))
            return QString("group %1 is not its head plus the tail of the full group").arg(j);
    }
    return {};
}

QString stoppedNoticesFault(const QStringList &stopped, const QStringList &full)
{
    if (stopped.size() < 3)
        return QString("only %1 notices").arg(stopped.size());
    if (stopped.last() != "End Signal")
        return "last notice is " + stopped.last();
    for (int i = 0; i < stopped.size() - 1; ++i) {
        if (stopped[i] != "progress")
            return QString("notice %1 is %2").arg(i).arg(stopped[i]);
    }
    if (stopped.size() > full.size())
        return QString("%1 notices, the full search sends %2").arg(stopped.size()).arg(full.size());
    return {};
}

QString describeResults(const QList<DupEntry> &results, const QString &base)
{
    QString text;
    for (const DupEntry &e : results) {
        QString path = e.path;
        // The added slash keeps a base of /t/a from being cut off /t/ab/x.
        if (!base.isEmpty() && path.startsWith(base + "/"))
            path = path.mid(base.size() + 1);
        text += QString("  %1 %2 mtime=%3%4\n")
                    .arg(e.isFirst ? "H" : "M", path)
                    .arg(e.mtime)
                    .arg(e.delivered ? QString(" delivered=%1").arg(e.delivered) : QString());
    }
    return text.isEmpty() ? QString("  (empty)\n") : text;
}
