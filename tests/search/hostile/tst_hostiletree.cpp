/*
 * Builds one folder tree full of awkward entries (links, loops, pipes, locked files, undecodable
 * names, huge files, over-long paths) and runs the search over it in several modes. The tree is
 * made once in initTestCase() and shared by the data rows, so an entry added there can change the
 * expected list of several rows. For each row searchHolds() runs the search, passes the results
 * through faultOf(), which checks rules that hold whatever the row, and then compares them with
 * the row's exact list. In the set-up the content is written first, rights are taken away after
 * that, and the clock is moved last.
 */
#include "consolecapture.h"
#include "fileidentity.h"
#include "filesystemfixtures.h"
#include "searchclock.h"
#include "searchfixtures.h"
#include "testsandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtTest>

#include <memory>
#include <set>
#include <utility>

#include <climits>
#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {

// Fixtures are made at the start of the program; the search looks at them as
// if ten seconds had passed, so none is transient.
constexpr qint64 agedOffset = 10000;
// 5 GiB is 5368709120 bytes, more than 2^32: a size or offset kept in 32 bits would wrap round to
// 1 GiB.
constexpr qint64 bigSize = Q_INT64_C(5) * 1024 * 1024 * 1024;
// 251 letters and the 4 of the suffix make 255, the longest name common file systems take.
const QString longName = QString(251, QLatin1Char('n')) + QStringLiteral(".txt");

#ifdef Q_OS_UNIX
// Takes the path as bytes and bypasses QFile, because a QString cannot carry a byte such as \xff
// through to the file system.
bool makeRawFile(const QByteArray &path, const QByteArray &content)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    // A short write counts as a failure, and so does an error, since -1 equals no size.
    const bool ok = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    ::close(fd);
    return ok;
}

#endif

// A file of size bytes that holds only `last` at its end.
bool makeSparseFile(const QString &path, qint64 size, char last)
{
    // resize() leaves size - 1 bytes that read as zero, and the written byte brings the length to
    // size, which must be at least 1. Where the file system supports holes, the gap takes hardly
    // any disk space.
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.resize(size - 1) && file.seek(size - 1)
        && file.write(&last, 1) == 1;
}

// A std::pair brings the ordering that the std::set in faultOf() needs.
std::pair<quint64, quint64> identityOf(const QString &path)
{
    const FileIdentity id = fileIdentity(path);
    return {id.device, id.index};
}

// Windows takes neither a line break nor a trailing space in a name, and a
// link needs privileges there: the tree has no such entries, and the groups
// lose what they gave.
QStringList onThisPlatform(QStringList lines)
{
#ifdef Q_OS_WIN
    // removeAll() compares whole lines, so a row that lacks one of them is unaffected. Both lines
    // of the away group are named here, so no head stays behind without its member.
    for (const QString &line : {QStringLiteral("M top/trailing "), QStringLiteral("M top/line\nbreak.txt"),
                                QStringLiteral("H top/away/o.txt"), QStringLiteral("M other/o2.txt")})
        lines.removeAll(line);
#endif
    return lines;
}

// Loads the whole file into memory, so faultOf() calls it only for files below 1 MiB. A file that
// cannot be opened gives an empty array.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// With hiddenKept false, only excludeHide and excludeLnk go back to their default values; the
// choices made by settingsFor() stay.
SearchSettings variant(bool byDigest, bool depthAll, bool hiddenKept)
{
    SearchSettings s = settingsFor(byDigest, depthAll);
    if (!hiddenKept) {
        const SearchSettings defaults;
        s.excludeHide = defaults.excludeHide;
        s.excludeLnk = defaults.excludeLnk;
    }
    return s;
}

} // namespace

class TestHostileTree : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    // Qt Test pairs the two by name: the _data function fills the table, then searchHolds() runs
    // once for each row.
    void searchHolds_data();
    void searchHolds();

private:
    QString top() const { return root + "/top"; }
    QString other() const { return root + "/other"; }
    QString outside() const { return root + "/outside"; }
    void makeDeepChain(const QString &folder);
    // What is wrong with results, whatever the search and its settings.
    QString faultOf(const SearchRun &run, const QStringList &folders, const QString &mode,
                    const SearchSettings &settings) const;

    // Held by pointer so that cleanupTestCase() decides when the sandbox goes.
    std::unique_ptr<TestSandbox> sandbox;
    QString root;
    // -1 means that no socket was opened, as when the set-up stops at a failed check before it
    // gets there.
    int socketFd = -1;
};

#ifdef Q_OS_WIN
void TestHostileTree::makeDeepChain(const QString &folder)
{
    // Past MAX_PATH every file can still be reached: unlike contents of one
    // size, read through the long form of their paths.
    QString path = folder;
    // Each level adds 201 characters, so at most five files are made, and their contents, deep0,
    // deep1 and so on, are all five bytes long.
    for (int depth = 0; path.size() < 1000; ++depth) {
        QVERIFY(writeFile(path + "/f" + QString::number(depth), "deep" + QByteArray::number(depth)));
        path += "/" + QString(200, 'd');
    }
}
#else
void TestHostileTree::makeDeepChain(const QString &folder)
{
    // Levels of 200-byte names, one file each of its own content, until the
    // path passes what the system takes in one call.
    QVERIFY(QDir().mkpath(folder));
    // From here on the work goes through a descriptor: openat() and mkdirat() get one short name
    // relative to it, so the length of the full path does not matter.
    int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    QVERIFY(fd >= 0);
    const QByteArray level(200, 'd');
    qsizetype length = QFile::encodeName(folder).size();
    // With PATH_MAX at 4096, as on Linux, this goes on to 4496 bytes, some 22 levels of 201 bytes.
    // Each file's text is its own, so no deep file belongs in an expected group.
    for (int depth = 0; length < PATH_MAX + 400; ++depth) {
        const QByteArray name = "f" + QByteArray::number(depth);
        const QByteArray content = "deep" + name;
        const int file = ::openat(fd, name.constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(file >= 0);
        QCOMPARE(::write(file, content.constData(), size_t(content.size())), ssize_t(content.size()));
        ::close(file);
        QCOMPARE(::mkdirat(fd, level.constData(), 0755), 0);
        // The child has to be opened while fd still stands for its parent. Closing the parent
        // right after keeps the number of open descriptors the same at any depth.
        const int next = ::openat(fd, level.constData(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
        QVERIFY(fd >= 0);
        length += 1 + level.size();
    }
    ::close(fd);
}
#endif

void TestHostileTree::initTestCase()
{
    sandbox = std::make_unique<TestSandbox>();
    root = sandbox->makeFolder("hostile");
    const QByteArray alpha = "alpha";
    // These files all hold the same text, yet closed/inner.txt, locked.txt and noexec/x.txt are in
    // no expected list, because access to them is taken away further down.
    QStringList alphaNames = {QStringLiteral(".dotfile"), QStringLiteral("a.txt"), longName,
                              QStringLiteral(".hiddendir/h.txt"), QStringLiteral("sub/b.txt"),
                              QStringLiteral("closed/inner.txt"), QStringLiteral("locked.txt")};
#ifdef Q_OS_UNIX
    alphaNames << QStringLiteral("line\nbreak.txt") << QStringLiteral("trailing ") << QStringLiteral("noexec/x.txt");
#endif
    for (const QString &name : alphaNames)
        QVERIFY(writeFile(top() + "/" + name, alpha));
    QVERIFY(writeFile(top() + "/empty1", ""));
    QVERIFY(writeFile(top() + "/empty2", ""));
    // Empty but unreadable: it must not join the group of empty1 and empty2.
    QVERIFY(writeFile(top() + "/locked-empty", ""));
    QVERIFY(writeFile(top() + "/hard.txt", "hard"));
    // Same name as top/a.txt but other content, so the two form a group only in the rows that
    // compare by name.
    QVERIFY(writeFile(other() + "/a.txt", "other a"));
    QVERIFY(writeFile(other() + "/c.txt", alpha));
    // "omega" is as long as "alpha", so size alone cannot tell the two groups apart.
    QVERIFY(writeFile(other() + "/o2.txt", "omega"));
    QVERIFY(writeFile(outside() + "/o.txt", "omega"));
    // One physical file under two names is no duplicate: no row expects hard.txt, neither by
    // digest nor by name.
    QVERIFY(makeHardLink(top() + "/hard.txt", other() + "/hard.txt"));

#ifdef Q_OS_UNIX
    // Closes a loop: top, sub, up and top again. A walk that did not remember its folders would go
    // round it.
    QVERIFY(QFile::link(top(), top() + "/sub/up"));
    // With twin1 and twin2, sub/b.txt can be reached by three paths, but the lists show it once,
    // as top/sub/b.txt.
    QVERIFY(QFile::link(top() + "/sub", top() + "/twin1"));
    QVERIFY(QFile::link(top() + "/sub", top() + "/twin2"));
    // Leads out of the searched folder; the file behind it is expected under the link's path,
    // top/away/o.txt.
    QVERIFY(QFile::link(outside(), top() + "/away"));
    QVERIFY(QFile::link(top(), outside() + "/back"));
    QVERIFY(QFile::link(top() + "/nowhere", top() + "/dangling"));

    const QByteArray base = QFile::encodeName(top());
    // Opening a pipe for reading blocks until a writer comes, so a search that opened this one
    // would hang.
    QCOMPARE(::mkfifo(base + "/pipe", 0644), 0);
    QVERIFY(QFile::link(top() + "/pipe", top() + "/pipelink"));
    socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(socketFd >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = base + "/sock";
    // Strictly less, so that the closing zero byte that qstrcpy() adds fits too.
    QVERIFY(size_t(socketPath.size()) < sizeof address.sun_path);
    qstrcpy(address.sun_path, socketPath.constData());
    QCOMPARE(::bind(socketFd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);

    // The toolkit decodes \xff as U+FFFD: the second name is what the first
    // would turn into, and holds other content.
    QVERIFY(makeRawFile(base + "/bad\xff.txt", alpha));
    QVERIFY(makeRawFile(base + "/bad\xef\xbf\xbd.txt", "lookalike"));
    // The same trouble one level up: in.txt has a plain name but sits in a folder whose name
    // cannot be decoded, so no list has it although it holds alpha.
    QCOMPARE(::mkdir(base + "/dir\xfe", 0755), 0);
    QVERIFY(makeRawFile(base + "/dir\xfe/in.txt", alpha));
#else
    // A lone surrogate has no UTF-8 form; U+FFFD is what it would turn into.
    if (undecodableNamesPossible())
        QVERIFY(makeUndecodableFile(top(), "bad", ".txt"));
    QVERIFY(writeFile(top() + QString::fromUtf8("/bad\xef\xbf\xbd.txt"), "lookalike"));
#endif

    // Only the last byte tells the two big files apart, at an offset past 4 GiB.
    QVERIFY(makeSparseFile(top() + "/big-a", bigSize, 'a'));
    QVERIFY(makeSparseFile(top() + "/big-b", bigSize, 'b'));
    // One byte longer than the other two, so no other file in the tree has its size.
    QVERIFY(makeSparseFile(top() + "/big-single", bigSize + 1, 'c'));

    makeDeepChain(top() + "/deep");

    // Comes after the whole tree is written and before the locks below, which take rights away
    // again.
    openUpForOthers(sandbox->root(), top());
    openUpForOthers(sandbox->root(), other());
    openUpForOthers(sandbox->root(), outside());
    QVERIFY(lockAgainstReading(top() + "/locked.txt"));
    QVERIFY(lockAgainstReading(top() + "/locked-empty"));
    QVERIFY(lockAgainstReading(top() + "/closed"));
#ifdef Q_OS_UNIX
    // A folder with read but no execute permission gives out its names, but the entries behind
    // them cannot be examined or opened.
    QVERIFY(QFile::setPermissions(top() + "/noexec", QFileDevice::ReadOwner | QFileDevice::ReadGroup
                                                          | QFileDevice::ReadOther));
#endif
    SearchClock::setOffsetMsecs(agedOffset);
}

void TestHostileTree::cleanupTestCase()
{
#ifdef Q_OS_UNIX
    if (socketFd >= 0)
        ::close(socketFd);
    // The sandbox's own clean-up can neither name undecodable entries nor
    // reach the deep ones, nor enter closed folders as another user.
    if (!root.isEmpty())
        removeTreeAt(AT_FDCWD, QFile::encodeName(root).constData());
#else
    releaseReadLocks();
    removeUndecodableFile(top(), "bad", ".txt");
#endif
    // Comes last, when the entries that the sandbox cannot remove by itself are gone.
    sandbox.reset();
}

// Returns a text for the first broken rule, or an empty string. It relies on the order of the
// results: a head comes first, and the members after it belong to it until the next head.
QString TestHostileTree::faultOf(const SearchRun &run, const QStringList &folders, const QString &mode,
                                 const SearchSettings &settings) const
{
    if (run.notices.isEmpty() || run.notices.last() != "End Signal" || run.notices.count("End Signal") != 1)
        return "the search did not end with one End Signal: " + run.notices.join(',');
    // paths catches the same string listed twice, files the same physical file reached by
    // different paths, such as a hard link or a linked folder.
    QSet<QString> paths;
    std::set<std::pair<quint64, quint64>> files;
    QString head;
    for (const DupEntry &entry : run.results) {
        const QString shown = relativeTo(root, {entry.path}).first();
        if (paths.contains(entry.path))
            return "listed twice: " + shown;
        paths.insert(entry.path);
        // Opened by the same bytes it was listed under, or it is another file.
        if (QString::fromUtf8(entry.path.toUtf8()) != entry.path)
            return "a path that does not survive encoding: " + shown;
        // QFileInfo follows links, so a link to a file passes, while a folder, a pipe or a link to
        // a pipe does not.
        const QFileInfo info(entry.path);
        if (!info.isFile())
            return "not a regular file: " + shown;
        if (!files.insert(identityOf(entry.path)).second)
            return "one physical file listed under two paths: " + shown;
        int folder = -1;
        for (qsizetype i = 0; i < folders.size(); ++i) {
            if (entry.path.startsWith(folders[i] + "/"))
                folder = int(i);
        }
        if (folder < 0)
            return "outside the searched folders: " + shown;
        if (entry.isFirst) {
            head = entry.path;
            if (mode == "compFirst" && folder != 0)
                return "a head outside the first folder: " + shown;
            continue;
        }
        if (head.isEmpty())
            return "a member before any head: " + shown;
        // In compFirst mode the first folder supplies the heads and the others supply the members,
        // so copies within the first folder are not reported against each other.
        if (mode == "compFirst" && folder == 0)
            return "a member inside the first folder: " + shown;
        // contrastMd5 chooses what a member must share with its head: size and content, or else
        // the file name, compared with case.
        if (settings.contrastMd5) {
            const QFileInfo headInfo(head);
            if (headInfo.size() != info.size())
                return "a member of another size than its head: " + shown;
            // Bigger files are held to equal size only, since reading two files of 5 GiB into
            // memory is out of the question; the exact list catches big-a and big-b should they be
            // paired.
            if (info.size() < 1024 * 1024 && contentOf(head) != contentOf(entry.path))
                return "a member with other content than its head: " + shown;
        } else if (QFileInfo(head).fileName() != info.fileName()) {
            return "a member with another name than its head: " + shown;
        }
    }
    return QString();
}

// In an expected list H marks a head and M a member, with paths relative to root. The lists are
// compared in order, so a change in the order of the walk breaks them too.
void TestHostileTree::searchHolds_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<SearchSettings>("settings");
    QTest::addColumn<QStringList>("expected");

    const QString lb = QStringLiteral("top/line\nbreak.txt");
    const QString ln = "top/" + longName;
    const QStringList both = {"top", "other"};

    // Eight files reachable by the search hold alpha. The first one walked, .dotfile, is the head,
    // and the other seven follow in the reverse of the walk order, from other/c.txt back to
    // top/a.txt.
    QTest::newRow("all files, by digest, all copies")
        << "compAll" << both << variant(true, true, true)
        << onThisPlatform({"H top/.dotfile", "M other/c.txt", "M top/sub/b.txt", "M top/.hiddendir/h.txt",
                           "M top/trailing ", "M " + ln, "M " + lb, "M top/a.txt",
                           "H top/empty1", "M top/empty2",
                           "H top/away/o.txt", "M other/o2.txt"});
#ifdef Q_OS_WIN
    // Without the line break and the trailing space, pairs form otherwise.
    const QStringList firstCopies = {"H top/.dotfile", "M top/a.txt", "H top/empty1", "M top/empty2", "H " + ln,
                                     "M top/.hiddendir/h.txt", "H top/sub/b.txt", "M other/c.txt"};
#else
    // Without depthAll a file is paired with the next equal one and both are then used up: the
    // eight alpha files, taken in walk order, give four pairs instead of one group.
    const QStringList firstCopies = {"H top/.dotfile", "M top/a.txt", "H top/empty1", "M top/empty2", "H " + lb,
                                     "M " + ln, "H top/trailing ", "M top/.hiddendir/h.txt", "H top/away/o.txt",
                                     "M other/o2.txt", "H top/sub/b.txt", "M other/c.txt"};
#endif
    QTest::newRow("all files, by digest, first copy") << "compAll" << both << variant(true, false, true) << firstCopies;
    // With .dotfile and .hiddendir gone, six alpha files remain and a.txt moves up to be the head.
    QTest::newRow("defaults: hidden items left out")
        << "compAll" << both << variant(true, true, false)
        << onThisPlatform({"H top/a.txt", "M other/c.txt", "M top/sub/b.txt", "M top/trailing ", "M " + ln, "M " + lb,
                           "H top/empty1", "M top/empty2", "H top/away/o.txt", "M other/o2.txt"});
    QTest::newRow("all files, by name")
        << "compAll" << both << variant(false, true, true) << QStringList{"H top/a.txt", "M other/a.txt"};
    // other/c.txt is the only alpha file outside top and goes to the first head, .dotfile. The
    // other copies in top get no member, and neither do the two empty files.
    QTest::newRow("first folder, by digest")
        << "compFirst" << both << variant(true, true, true)
        << onThisPlatform({"H top/.dotfile", "M other/c.txt", "H top/away/o.txt", "M other/o2.txt"});
    QTest::newRow("first folder, by name")
        << "compFirst" << both << variant(false, true, true) << QStringList{"H top/a.txt", "M other/a.txt"};
    // The second and third folders hold nothing that was not already met through top, so no file
    // may appear again. Without other in the search, o.txt has no partner either.
    QTest::newRow("reached through a link, searched again")
        << "compAll" << QStringList{"top", "outside", "top/sub"} << variant(true, true, true)
        << onThisPlatform({"H top/.dotfile", "M top/sub/b.txt", "M top/.hiddendir/h.txt", "M top/trailing ",
                           "M " + ln, "M " + lb, "M top/a.txt", "H top/empty1", "M top/empty2"});
    // Through the back link the first folder takes in top as well, which leaves no file to be a
    // member. Where links are not made, o.txt simply has no equal in top.
    QTest::newRow("first folder reached from the others")
        << "compFirst" << QStringList{"outside", "top"} << variant(true, true, true)
        << QStringList();
}

void TestHostileTree::searchHolds()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, folders);
    QFETCH(SearchSettings, settings);
    QFETCH(QStringList, expected);
    QStringList absolute;
    for (const QString &folder : folders)
        absolute.append(root + "/" + folder);

    // Declared outside the block because the lowered rights and the capture must end before the
    // checks: faultOf() opens files itself, and Qt Test prints its failures.
    SearchRun run;
    QByteArray console;
    {
        // As root, permission bits hold only for another user.
        UnprivilegedScope unprivileged;
        ConsoleCapture capture;
        run = runSearch(absolute, mode, settings);
        console = capture.finish();
    }
    // The search has to stay silent: a single line of output fails the row.
    QCOMPARE(QString::fromUtf8(console), QString());
    // Checked before the exact list, so that a broken rule is reported by name and not just as a
    // difference between two lists.
    const QString fault = faultOf(run, absolute, mode, settings);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(describe(root, run.results), expected);
}

// A QCoreApplication is enough here, so the test runs without a display.
QTEST_GUILESS_MAIN(TestHostileTree)
#include "tst_hostiletree.moc"
