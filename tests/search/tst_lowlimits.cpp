#include "descriptors.h"
#include "filesystemfixtures.h"
#include "parallelrun.h"
#include "searchclock.h"
#include "searchcounters.h"
#include "searchengine.h"
#include "searchfixtures.h"
#include "testhooks.h"
#include "testsandbox.h"
#include "workerfind.h"

#include <QFile>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <pthread.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

constexpr qint64 agedOffset = 10000;

#ifdef Q_OS_UNIX
// The soft limit that leaves exactly free descriptor numbers untaken.
rlim_t limitLeaving(int free)
{
    QList<int> open;
    for (const QString &name :
         QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System))
        open.append(name.toInt());
    // The listing's own descriptor, closed again, took the lowest number free:
    // the last of the run 0, 1, 2, ... that the listing shows.
    int own = 0;
    while (open.contains(own + 1))
        ++own;
    open.removeOne(own);
    int limit = 0;
    for (int untaken = 0; untaken < free; ++limit) {
        if (!open.contains(limit))
            ++untaken;
    }
    return rlim_t(limit);
}

// Lowers the soft limit on open files for the scope; the hard one stays, so
// any user can give it back.
class SoftDescriptorLimit
{
public:
    explicit SoftDescriptorLimit(rlim_t soft)
    {
        ::getrlimit(RLIMIT_NOFILE, &saved);
        struct rlimit lowered = saved;
        lowered.rlim_cur = soft;
        ok = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~SoftDescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &saved); }
    SoftDescriptorLimit(const SoftDescriptorLimit &) = delete;
    SoftDescriptorLimit &operator=(const SoftDescriptorLimit &) = delete;

    bool ok = false;

private:
    struct rlimit saved;
};
#endif

// The sets of equal files the engine found, one line per set.
QStringList setsOf(const SearchEngine &engine)
{
    QStringList sets;
    for (const QStringList &set : enginePaths(engine))
        sets.append(set.join(' '));
    sets.sort();
    return sets;
}

QStringList engineSets(const QStringList &folders)
{
    std::atomic<bool> stop{false};
    SearchCounters counters;
    SearchEngine engine(plainSettings(), stop, &counters);
    if (!engine.collect(folders) || !engine.findGroups(-1))
        return {"stopped"};
    return setsOf(engine);
}

#ifdef Q_OS_UNIX
void *parkUntilReleased(void *release)
{
    while (!static_cast<std::atomic<bool> *>(release)->load())
        ::usleep(1000);
    return nullptr;
}

bool sanitized()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

qint64 virtualSizeKib()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Runs work in a child process, so that a limit it sets ends with it, and
// gives what work returned; false when the child did not end normally.
bool runInChild(const std::function<QByteArray()> &work, QByteArray *report)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return false;
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        ::close(pipeFds[0]);
        // A child held for ever (a lock left taken) fails the case instead.
        ::alarm(120);
        const QByteArray out = work();
        qsizetype written = 0;
        while (written < out.size()) {
            const ssize_t n =
                ::write(pipeFds[1], out.constData() + written, size_t(out.size() - written));
            if (n <= 0)
                break;
            written += n;
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    char buffer[65536];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        report->append(buffer, n);
    ::close(pipeFds[0]);
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Lets the process map at most headroomKib more than it has mapped now.
bool limitAddressSpace(qint64 headroomKib)
{
    struct rlimit limit;
    limit.rlim_cur = limit.rlim_max = rlim_t(virtualSizeKib() + headroomKib) * 1024;
    return ::setrlimit(RLIMIT_AS, &limit) == 0;
}
#endif

// An allocation that fails once, on a helper thread of the search: the
// search's own thread holds its share back until a helper has failed, so
// that the failure lands on a helper whatever the timing.
std::atomic<std::thread::id> searchThread;
std::atomic<bool> allocationFailed{false};

void failOnAHelper()
{
    if (std::this_thread::get_id() == searchThread.load()) {
        for (int i = 0; i < 20000 && !allocationFailed.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return;
    }
    if (!allocationFailed.exchange(true))
        throw std::bad_alloc();
}

bool failListingOnAHelper(const QByteArray &)
{
    failOnAHelper();
    return true;
}

} // namespace

class TestLowLimits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void softLimitRaisedToHard();
    void fewDescriptors_data();
    void fewDescriptors();
    void descriptorsTakenForAWhile_data();
    void descriptorsTakenForAWhile();
    void threadsCannotBeMade_data();
    void threadsCannotBeMade();
    void deepChainInLittleMemory();
    void allocationFailsOnAHelper_data();
    void allocationFailsOnAHelper();

private:
    std::unique_ptr<TestSandbox> sandbox;
    QStringList folders;
    QStringList expected;
};

void TestLowLimits::initTestCase()
{
    sandbox = std::make_unique<TestSandbox>();
    const QString root = sandbox->makeFolder("limits");
    // Many equal files of several pieces, read side by side with their
    // descriptors kept open; pairs across many folders for the walk.
    const QByteArray big(1 << 20, 'b');
    for (int i = 0; i < 32; ++i)
        QVERIFY(writeFile(QString("%1/big/f%2").arg(root).arg(i, 2, 10, QChar('0')), big));
    for (int d = 0; d < 30; ++d) {
        for (int f = 0; f < 4; ++f)
            QVERIFY(writeFile(QString("%1/tree/d%2/s%3/f%4").arg(root).arg(d).arg(d % 3).arg(f),
                              QByteArray::number(d * 4 + f % 2).repeated(20)));
    }
    // Runs of a few small files, compared whole: side by side where the
    // descriptors allow, else one after another. Of each three, two are equal.
    for (int r = 0; r < 6; ++r) {
        QByteArray content(1000 + r, char('a' + r));
        for (int f = 0; f < 3; ++f) {
            content[500] = f == 1 ? 'x' : 'y';
            QVERIFY(
                writeFile(QString("%1/small/d%2/r%3f%4").arg(root).arg(f).arg(r).arg(f), content));
        }
    }
    folders = QStringList{root + "/big", root + "/tree", root + "/small"};
    SearchClock::setOffsetMsecs(agedOffset);
    expected = engineSets(folders);
    QCOMPARE(expected.size(), 1 + 60 + 6);
}

void TestLowLimits::softLimitRaisedToHard()
{
#ifndef Q_OS_UNIX
    QSKIP("Windows sets no soft and hard limits on open files");
#else
    struct rlimit saved;
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    if (saved.rlim_max < 128)
        QSKIP("the hard limit leaves no room to test");
    {
        SoftDescriptorLimit lowered(64);
        QVERIFY(lowered.ok);
        raiseDescriptorLimit();
        struct rlimit now;
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &now), 0);
        QCOMPARE(now.rlim_cur, saved.rlim_max);
        QCOMPARE(now.rlim_max, saved.rlim_max);
    }
#endif
}

void TestLowLimits::fewDescriptors_data()
{
    QTest::addColumn<int>("headroom"); // descriptors free beyond those open
    for (int headroom : {1, 2, 4, 8, 24})
        QTest::addRow("%d free", headroom) << headroom;
}

// Out of descriptors, the search waits for one: it finds every set all the
// same, and says nothing on the console.
void TestLowLimits::fewDescriptors()
{
#ifndef Q_OS_UNIX
    QSKIP("Windows sets no limit on open files that a test could lower");
#else
    QFETCH(int, headroom);
    QStringList got;
    {
        SoftDescriptorLimit lowered(limitLeaving(headroom));
        QVERIFY(lowered.ok);
        got = engineSets(folders);
    }
    QCOMPARE(got, expected);
#endif
}

void TestLowLimits::descriptorsTakenForAWhile_data()
{
    QTest::addColumn<bool>("asWalkStarts"); // else as the comparison starts
    QTest::newRow("the walk") << true;
    QTest::newRow("the comparison") << false;
}

// Another part of the program (the window, the toolkit) holds every free
// descriptor for a while as a stage starts: the search waits for them rather
// than leave folders or files out.
void TestLowLimits::descriptorsTakenForAWhile()
{
#ifndef Q_OS_UNIX
    QSKIP("Windows sets no limit on open files that a test could lower");
#else
    QFETCH(bool, asWalkStarts);
    std::atomic<bool> stop{false};
    SearchCounters counters;
    SearchEngine engine(plainSettings(), stop, &counters);
    if (!asWalkStarts)
        QVERIFY(engine.collect(folders));
    QStringList got;
    {
        constexpr int free = 3;
        SoftDescriptorLimit lowered(limitLeaving(free));
        QVERIFY(lowered.ok);
        std::vector<int> taken;
        std::atomic<bool> allTaken{false};
        // Started before the descriptors run out: the undefined-behaviour
        // sanitizer's check of a starting thread needs a pipe of its own.
        std::thread giver([&taken, &allTaken] {
            while (!allTaken.load())
                ::usleep(1000);
            ::usleep(300 * 1000);
            for (const int fd : taken)
                ::close(fd);
        });
        for (int i = 0; i < free; ++i)
            taken.push_back(::dup(0));
        const bool tookAll =
            std::find(taken.begin(), taken.end(), -1) == taken.end() && ::dup(0) == -1;
        allTaken.store(true);
        if (!tookAll)
            giver.join();
        QVERIFY(tookAll);
        const bool built = (!asWalkStarts || engine.collect(folders)) && engine.findGroups(-1);
        giver.join();
        QVERIFY(built);
        got = setsOf(engine);
    }
    QCOMPARE(counters.filesUnreadable.load(), qint64(0));
    QCOMPARE(got, expected);
#endif
}

void TestLowLimits::threadsCannotBeMade_data()
{
    QTest::addColumn<qint64>("headroomKib"); // address space free beyond what is mapped
    QTest::newRow("room for a thread at most") << qint64(3 * 1024);
    QTest::newRow("room for a few threads") << qint64(12 * 1024);
}

// Under an address-space limit threads cannot be made; the search goes on
// with those it has and finds the same sets.
void TestLowLimits::threadsCannotBeMade()
{
#ifndef Q_OS_UNIX
    QSKIP("Windows has neither fork nor an address-space limit");
#else
    QFETCH(qint64, headroomKib);
    if (sanitized())
        QSKIP("sanitizers reserve address space of their own");
    QByteArray report;
    const bool ended = runInChild(
        [&] {
            // The C library keeps the stacks of threads that ended for new
            // ones; parked threads of every stack size the search uses take
            // them all, so that the search needs fresh ones.
            std::atomic<bool> release{false};
            std::vector<pthread_t> parked;
            for (const size_t stack : {size_t(2) << 20, size_t(8) << 20}) {
                for (int i = 0; i < 32; ++i) {
                    pthread_attr_t attributes;
                    pthread_attr_init(&attributes);
                    pthread_attr_setstacksize(&attributes, stack);
                    pthread_t thread;
                    if (pthread_create(&thread, &attributes, &parkUntilReleased, &release) == 0)
                        parked.push_back(thread);
                    pthread_attr_destroy(&attributes);
                }
            }
            // Asks for more threads than the headroom holds stacks for, on a
            // machine of any number of cores.
            setSearchThreadCount(16);
            QByteArray out = "setrlimit failed";
            if (limitAddressSpace(headroomKib)) {
                const qint64 refusedBefore = threadsRefused();
                const QStringList sets = engineSets(folders);
                out = QByteArray::number(threadsRefused() - refusedBefore) + '\n'
                    + sets.join('\n').toUtf8();
            }
            release = true;
            for (const pthread_t thread : parked)
                pthread_join(thread, nullptr);
            return out;
        },
        &report);
    QVERIFY2(ended, "the search ended abnormally");
    const qsizetype newline = report.indexOf('\n');
    QVERIFY2(newline > 0, report.constData());
    QVERIFY2(report.left(newline).toLongLong() > 0,
             "no thread was refused: the limit did not bite");
    QCOMPARE(QString::fromUtf8(report.mid(newline + 1)).split('\n'), expected);
#endif
}

// A chain of 10,000 folders searched in 64 MB of address space: what the
// walk keeps of each folder is its name and its parent, not its whole path,
// which would take hundreds of megabytes at that depth.
void TestLowLimits::deepChainInLittleMemory()
{
#ifndef Q_OS_UNIX
    QSKIP("Windows has neither fork nor an address-space limit");
#else
    if (sanitized())
        QSKIP("sanitizers reserve address space of their own");
    const QString top = sandbox->makeFolder("chain");
    QVERIFY(writeFile(top + "/top.txt", "same at both ends"));
    int fd = ::open(QFile::encodeName(top).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    QString bottom = top;
    for (int level = 0; level < 10000 && fd >= 0; ++level) {
        const int next = ::mkdirat(fd, "dd", 0755) == 0
            ? ::openat(fd, "dd", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
            : -1;
        ::close(fd);
        fd = next;
        bottom += QStringLiteral("/dd");
    }
    QVERIFY(fd >= 0);
    const int file = ::openat(fd, "bottom.txt", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ::close(fd);
    QVERIFY(file >= 0);
    const QByteArray content = "same at both ends";
    QCOMPARE(::write(file, content.constData(), size_t(content.size())), ssize_t(content.size()));
    ::close(file);

    QByteArray report;
    const bool ended = runInChild(
        [&] {
    // One arena for every thread: each further one would reserve
    // 64 MB of address space of its own.
#ifdef __GLIBC__
            mallopt(M_ARENA_MAX, 1);
#endif
            setSearchThreadCount(2);
            if (!limitAddressSpace(64 * 1024))
                return QByteArray("setrlimit failed");
            std::atomic<bool> stop{false};
            SearchCounters counters;
            SearchEngine engine(plainSettings(), stop, &counters);
            if (!engine.collect({top}) || !engine.findGroups(-1))
                return QByteArray("stopped");
            // Only the size of the one path found: the test's own strings
            // would take room too.
            QByteArray out;
            for (const QStringList &set : enginePaths(engine))
                out += QByteArray::number(set.size()) + ' '
                    + QByteArray::number(set.join(' ').size()) + '\n';
            return out;
        },
        &report);
    removeTreeAt(AT_FDCWD, QFile::encodeName(top).constData());
    QVERIFY2(ended, "the search ended abnormally");
    const qsizetype pathsLength = top.size() + 8 + 1 + bottom.size() + 11;
    QCOMPARE(report, "2 " + QByteArray::number(pathsLength) + '\n');
#endif
}

void TestLowLimits::allocationFailsOnAHelper_data()
{
    QTest::addColumn<bool>("inTheWalk"); // else in a stage reading content
    QTest::newRow("a walk thread") << true;
    QTest::newRow("a stage's thread") << false;
}

// Out of memory on any thread of a search, the search ends as a stop with
// that reason, with its end notice: the program goes on.
void TestLowLimits::allocationFailsOnAHelper()
{
    QFETCH(bool, inTheWalk);
    setSearchThreadCount(4);
    allocationFailed = false;
    WorkerFind worker;
    worker.setSettings(plainSettings());
    // Several searched folders: listings wait for a helper from the start.
    worker.setDirPaths(folders);
    std::atomic<int> endNotices{0};
    QObject::connect(
        &worker, &WorkerFind::signalRet, &worker,
        [&endNotices](const MysignalRetType &ret) {
            searchThread = std::this_thread::get_id();
            if (ret.type == QLatin1String("End Signal"))
                ++endNotices;
        },
        Qt::DirectConnection);
    if (inTheWalk)
        setListingHook(&failListingOnAHelper);
    else
        setReadHook(&failOnAHelper);
    worker.start();
    const bool ended = worker.wait(QDeadlineTimer(120000));
    setListingHook(nullptr);
    setReadHook(nullptr);
    setSearchThreadCount(0);
    QVERIFY(ended);
    QVERIFY2(allocationFailed.load(), "no helper thread took a share");
    QVERIFY(worker.ranOutOfMemory());
    QVERIFY(worker.stopRequested());
    QCOMPARE(endNotices.load(), 1);
    QCOMPARE(worker.figures().groupsStored, qint64(0));
}

QTEST_GUILESS_MAIN(TestLowLimits)
#include "tst_lowlimits.moc"
