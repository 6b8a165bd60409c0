/*
 * Checks a list of exclusion entries against one folder path at a time. The table gives the
 * entries, the full path and the expected answer, and matching builds a fresh FolderExclusion for
 * each row. An entry without a separator is compared with the folder's last part, one with a
 * separator inside it with the whole path, and both may hold wildcards. The folders need not
 * exist, since only their paths are compared.
 */
#include "folderexclusion.h"

#include <QDir>
#include <QtTest>

// Which sub-folders an exclusion list leaves out, by name, pattern and path.
class TestFolderExclusion : public QObject
{
    Q_OBJECT

private slots:
    void matching_data();
    void matching();
};

namespace {

#ifdef Q_OS_WIN
// Serves as the expected result of the rows on letter case and backslashes, so one table states
// the rules of both platforms.
constexpr bool windows = true;
// The drive letter makes this a full path on Windows, where a path starting with a mere slash
// still depends on the current drive.
const QString top = QStringLiteral("C:/data");
#else
constexpr bool windows = false;
const QString top = QStringLiteral("/data");
#endif

} // namespace

void TestFolderExclusion::matching_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("folder"); // the sub-folder's full path
    QTest::addColumn<bool>("excluded");

    // Relative entries and relative folders are completed with the current folder, so the expected
    // paths have to be built from it at run time.
    const QString here = QDir::currentPath();

    // Names.
    QTest::newRow("name") << QStringList{"node_modules"} << top + "/app/node_modules" << true;
    QTest::newRow("name of another folder")
        << QStringList{"node_modules"} << top + "/app/src" << false;
    QTest::newRow("name is whole, not a start")
        << QStringList{"node"} << top + "/app/node_modules" << false;
    QTest::newRow("name is whole, not an end")
        << QStringList{"modules"} << top + "/app/node_modules" << false;
    // Only the folder's own name counts: an entry for the parent does not by itself match what
    // lies below it.
    QTest::newRow("name of a parent only") << QStringList{"app"} << top + "/app/src" << false;
    QTest::newRow("dot name") << QStringList{".git"} << top + "/repo/.git" << true;
    // The dot stands for itself; read as a regular expression, the entry would match the x.
    QTest::newRow("dot name is no pattern")
        << QStringList{"$RECYCLE.BIN"} << top + "/$RECYCLExBIN" << false;
    QTest::newRow("dollar name") << QStringList{"$RECYCLE.BIN"} << top + "/$RECYCLE.BIN" << true;
    QTest::newRow("name with spaces")
        << QStringList{"System Volume Information"} << top + "/System Volume Information" << true;
    QTest::newRow("one of several")
        << QStringList{"build", ".git", "node_modules"} << top + "/x/.git" << true;
    // An empty entry matches nothing. Taken as a pattern or as a path it could leave out far too
    // much.
    QTest::newRow("empty entry") << QStringList{""} << top + "/x" << false;
    QTest::newRow("trailing separator on a name")
        << QStringList{"node_modules/"} << top + "/app/node_modules" << true;

    // Patterns.
    QTest::newRow("star at the start") << QStringList{"*-cache"} << top + "/pip-cache" << true;
    // The star may stand for nothing, but the rest must be there: "cache" lacks the hyphen, while
    // "-cache" in the next row matches.
    QTest::newRow("star needs its suffix") << QStringList{"*-cache"} << top + "/cache" << false;
    QTest::newRow("star may be empty") << QStringList{"*-cache"} << top + "/-cache" << true;
    QTest::newRow("star in the middle") << QStringList{"tmp*dir"} << top + "/tmp-old-dir" << true;
    QTest::newRow("two stars") << QStringList{"*cache*"} << top + "/my-cache-2" << true;
    QTest::newRow("star alone") << QStringList{"*"} << top + "/anything" << true;
    QTest::newRow("question mark") << QStringList{"build?"} << top + "/build2" << true;
    QTest::newRow("question mark is one character")
        << QStringList{"build?"} << top + "/build22" << false;
    QTest::newRow("question mark is not none") << QStringList{"build?"} << top + "/build" << false;
    QTest::newRow("pattern ends after a star run") << QStringList{"a**"} << top + "/abc" << true;

    // Case: as the file system of each platform takes it.
    QTest::newRow("name in other case")
        << QStringList{"Node_Modules"} << top + "/app/node_modules" << windows;
    QTest::newRow("pattern in other case")
        << QStringList{"*-CACHE"} << top + "/pip-cache" << windows;
    QTest::newRow("path in other case")
        << QStringList{top + "/App/Cache"} << top + "/app/cache" << windows;
    QTest::newRow("non-ASCII name in other case")
        << QStringList{QStringLiteral("Ä-Ordner")} << top + QStringLiteral("/ä-ordner") << windows;

    // Full paths.
    QTest::newRow("path") << QStringList{top + "/app/cache"} << top + "/app/cache" << true;
    QTest::newRow("path elsewhere")
        << QStringList{top + "/app/cache"} << top + "/lib/cache" << false;
    QTest::newRow("path of a parent") << QStringList{top + "/app"} << top + "/app/cache" << false;
    QTest::newRow("path with a trailing separator")
        << QStringList{top + "/app/cache/"} << top + "/app/cache" << true;
    QTest::newRow("path with trailing separators")
        << QStringList{top + "/app/cache//"} << top + "/app/cache" << true;
    QTest::newRow("path with a dot part")
        << QStringList{top + "/app/./cache"} << top + "/app/cache" << true;
    // Joining a root that already ends in a slash with a sub-folder gives a doubled slash, which
    // must compare like a single one.
    QTest::newRow("path below a root given with its separator")
        << QStringList{top + "/app/cache"} << top + "//app/cache" << true;
    // The slash inside makes this a path, so it is completed from the current folder and not
    // looked for as a name.
    QTest::newRow("relative path") << QStringList{"rel/cache"} << here + "/rel/cache" << true;
    QTest::newRow("relative folder against a path")
        << QStringList{here + "/rel/cache"} << QString("rel/cache") << true;
    // In a path a star covers one part only: it takes "app" here but not "app/sub" in the next
    // row.
    QTest::newRow("path pattern") << QStringList{top + "/*/cache"} << top + "/app/cache" << true;
    QTest::newRow("path pattern stays within a part")
        << QStringList{top + "/*/cache"} << top + "/app/sub/cache" << false;
    QTest::newRow("path question mark is no separator")
        << QStringList{top + "/app?cache"} << top + "/app/cache" << false;
    QTest::newRow("path entry is no name")
        << QStringList{top + "/app/cache"} << top + "/other/app/cache" << false;

    // The backslash: a separator on Windows, a character of a name elsewhere.
    QTest::newRow("backslash path") << QStringList{QString(top).replace('/', '\\') + "\\app\\cache"}
                                    << top + "/app/cache" << windows;
    QTest::newRow("backslash path, trailing backslash")
        << QStringList{QString(top).replace('/', '\\') + "\\app\\cache\\"} << top + "/app/cache"
        << windows;
    QTest::newRow("mixed separators")
        << QStringList{top + "\\app/cache"} << top + "/app/cache" << windows;
    // The reverse case: elsewhere this is a plain name and matches, while on Windows it becomes
    // the relative path a/b below the current folder.
    QTest::newRow("backslash in a name") << QStringList{"a\\b"} << top + "/a\\b" << !windows;
}

void TestFolderExclusion::matching()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, folder);
    QFETCH(bool, excluded);
    const FolderExclusion exclusion(entries);
    QCOMPARE(exclusion.excludes(folder), excluded);
}

QTEST_GUILESS_MAIN(TestFolderExclusion)
#include "tst_folderexclusion.moc"
