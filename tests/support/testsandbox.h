#ifndef TESTSANDBOX_H
#define TESTSANDBOX_H

#include <QString>
#include <QTemporaryDir>

// Gives a test program a private temporary HOME, XDG_DATA_HOME (so the recycle
// bin is a throw-away one) and working directory (where set.conf lives).
// Create one before anything reads those locations, e.g. first in initTestCase.
class TestSandbox
{
public:
    TestSandbox();
    ~TestSandbox();

    QString root() const { return dir.path(); }
    QString home() const;
    QString dataHome() const;   // does not exist until something creates it
    QString workDir() const;
    QString trashFiles() const; // dataHome()/Trash/files
    QString trashInfo() const;  // dataHome()/Trash/info

    // A fresh sub-folder of the sandbox for one test's fixture files.
    QString makeFolder(const QString &name) const;

private:
    QTemporaryDir dir;
    QString previousWorkDir;
};

// Sets the process's local time to Asia/Shanghai, eight hours east of UTC
// without daylight saving since 1991, so that local time differs from UTC.
// Windows takes the zone from the system alone, which a test cannot set:
// there it says whether the system's zone is that one (wine's follows the
// TZ it was started with).
bool useShanghaiTime();
inline const char *notShanghaiTime()
{
    return "the system's local time zone is not Asia/Shanghai (for wine: start it with TZ=Asia/Shanghai)";
}

// Writes bytes to path (creating parent folders); returns false on failure.
bool writeFile(const QString &path, const QByteArray &content);

#endif
