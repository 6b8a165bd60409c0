#include "testsandbox.h"

#include "filesystemfixtures.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <ctime>

TestSandbox::TestSandbox()
    : previousWorkDir(QDir::currentPath())
{
    QDir root(dir.path());
    root.mkpath("home");
    root.mkpath("work");
    qputenv("HOME", home().toLocal8Bit());
    qputenv("XDG_DATA_HOME", dataHome().toLocal8Bit());
    QDir::setCurrent(workDir());
}

TestSandbox::~TestSandbox()
{
    // Held files could not be removed with the sandbox.
    releaseReadLocks();
    QDir::setCurrent(previousWorkDir);
}

QString TestSandbox::home() const { return dir.path() + "/home"; }
QString TestSandbox::dataHome() const { return dir.path() + "/home/xdgdata"; }
QString TestSandbox::workDir() const { return dir.path() + "/work"; }
QString TestSandbox::trashFiles() const { return dataHome() + "/Trash/files"; }
QString TestSandbox::trashInfo() const { return dataHome() + "/Trash/info"; }

QString TestSandbox::makeFolder(const QString &name) const
{
    const QString path = dir.path() + "/" + name;
    QDir().mkpath(path);
    return path;
}

bool useShanghaiTime()
{
#ifdef Q_OS_WIN
    // The C runtime would take TZ in a form of its own, while the toolkit's
    // file times follow the system's zone: both follow the system without it.
    qunsetenv("TZ");
    _tzset();
#else
    qputenv("TZ", "Asia/Shanghai");
    tzset();
#endif
    const qint64 eightHours = 8 * 3600;
    return QDateTime::fromSecsSinceEpoch(0).offsetFromUtc() == eightHours
        && QDateTime::fromSecsSinceEpoch(1720508829).offsetFromUtc() == eightHours;
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(content) == content.size();
}
