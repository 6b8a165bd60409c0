/*
 * Makes folder trees for searches, either from a written list of entries or drawn from a seed. The
 * two random builders take their choices from one Draw, first laying out folders and then placing
 * contents in them. Since the draws form a single sequence, adding, removing or moving one changes
 * what a given seed produces from that point on.
 */
#include "fixturetree.h"

#include "filesystemfixtures.h"
#include "testsandbox.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <random>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

class Draw
{
public:
    // The C++ standard fixes the output of mt19937 for a seed, so the numbers drawn are the same
    // everywhere.
    explicit Draw(quint32 seed) : rng(seed) {}
    // 0 .. n-1; plain modulo keeps a seed's tree the same on every library.
    int below(int n) { return n <= 1 ? 0 : int(rng() % quint32(n)); }
    // Both ends are included: between(2, 4) is 2 + below(3), that is 2, 3 or 4.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }
    QByteArray bytes(int size)
    {
        QByteArray b(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            b[i] = char(rng() & 0xff);
        return b;
    }

private:
    std::mt19937 rng;
};

// Half the sizes are at most 64 bytes, three in ten go up to 9000 and two in ten up to 270000. The
// result is at least 1, which drawPosition() needs for its size - 1.
int drawSize(Draw &d)
{
    const int kind = d.below(10);
    if (kind < 5)
        return d.between(1, 64);
    if (kind < 8)
        return d.between(65, 9000);
    return d.between(9001, 270000);
}

// Where a one-byte difference is placed: the ends, anywhere, or next to the
// block sizes a reader or a partial digest is likely to use.
int drawPosition(Draw &d, int size)
{
    static const int boundaries[] = {4095, 4096, 4097, 8191, 8192, 16384, 65535, 65536, 131072};
    int pos = 0;
    switch (d.below(5)) {
    case 0: pos = 0; break;
    case 1: pos = size - 1; break;
    case 2: pos = d.below(size); break;
    case 3: pos = boundaries[d.below(int(std::size(boundaries)))]; break;
    // The same distances counted from the end: for size 10000 and boundary 4096 this gives 5903.
    default: pos = size - 1 - boundaries[d.below(int(std::size(boundaries)))]; break;
    }
    // Small files fall short of most boundaries: with size 100, boundary 4096 is pulled back to
    // 99, and the one counted from the end, -3997, is raised to 0.
    return qBound(0, pos, size - 1);
}

void backdate(const QString &path, Draw &d)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return;
    const qint64 secs = 788918400 + d.below(800000000); // 1995 .. 2020
    file.setFileTime(QDateTime::fromMSecsSinceEpoch(secs * 1000 + d.below(1000), Qt::UTC),
                     QFileDevice::FileModificationTime);
}

} // namespace

// Stops at the first entry that fails, names it in error if that is given, and returns an empty
// list; what was made until then stays on disk.
QStringList buildFixture(const QString &root, int folders, const QStringList &entries, QString *error)
{
    QStringList tops;
    for (int i = 0; i < folders; ++i) {
        tops << root + "/" + QString::number(i);
        QDir().mkpath(tops.last());
    }
    for (const QString &entry : entries) {
        // Splits at the first equals sign, so the text of a file may contain more of them.
        const int eq = entry.indexOf('=');
        const QString rel = eq < 0 ? entry : entry.left(eq);
        const QString path = root + "/" + rel;
        bool ok = true;
        if (eq < 0) {
            ok = QDir().mkpath(path);
        } else {
            const QString value = entry.mid(eq + 1);
            QDir().mkpath(QFileInfo(path).path());
            // The start of the value decides the kind of entry, so a file's text cannot begin with
            // "->" or "@" here.
            if (value.startsWith("->"))
                ok = QFile::link(root + "/" + value.mid(2), path);
            else if (value.startsWith("@"))
                ok = makeHardLink(root + "/" + value.mid(1), path);
            else
                ok = writeFile(path, value.toUtf8());
        }
        if (!ok) {
            if (error)
                *error = "cannot make " + entry;
            return {};
        }
    }
    return tops;
}

// The contents are drawn first, shuffled, and only then given folders and names, so equal files
// end up spread over the tree. Links come last because they need files to point to.
RandomTree buildRandomTree(const QString &root, quint32 seed)
{
    Draw d(seed);
    RandomTree tree;
    const int topCount = d.chance(25) ? 1 : d.between(2, 4);
    QStringList dirs;
    for (int i = 0; i < topCount; ++i) {
        tree.topFolders << root + "/top" + QString::number(i);
        dirs << tree.topFolders.last();
    }
    const int subCount = d.below(7);
    for (int i = 0; i < subCount; ++i) {
        // dirs already holds the sub-folders drawn before, so a new one may nest inside them. The
        // number in its name keeps it apart from its siblings.
        const QString parent = dirs[d.below(dirs.size())];
        const QString name = (d.chance(10) ? ".h" : "d") + QString::number(i);
        dirs << parent + "/" + name;
    }
    for (const QString &dir : std::as_const(dirs))
        QDir().mkpath(dir);

    QList<QByteArray> contents;
    const int sets = d.between(1, 6);
    for (int s = 0; s < sets; ++s) {
        const int size = drawSize(d);
        const QByteArray base = d.bytes(size);
        // The count is drawn once, when the loop starts. One copy means a file without an equal,
        // unless something else matches it by chance.
        for (int c = d.between(1, 6); c > 0; --c)
            contents << base;
        if (d.chance(60)) {
            for (int v = d.between(1, 3); v > 0; --v) {
                QByteArray variant = base;
                const int pos = drawPosition(d, size);
                // The mask is 1 to 255 and so has at least one bit set: the byte is sure to change
                // while the size stays the same.
                variant[pos] = char(variant[pos] ^ d.between(1, 255));
                for (int c = d.between(1, 3); c > 0; --c)
                    contents << variant;
            }
        }
    }
    for (int e = d.below(4); e > 0; --e)
        contents << QByteArray();
    // A Fisher-Yates shuffle driven by the same Draw; std::shuffle may order the items differently
    // from one library to another.
    for (int i = contents.size() - 1; i > 0; --i)
        contents.swapItemsAt(i, d.below(i + 1));

    static const char *const names[] = {"a.txt", "A.txt", "b.txt", "report.doc", "Report.doc",
                                        "c", "x.dat", "IMG.JPG", "img.jpg"};
    QStringList made;
    int serial = 0;
    // One serial number serves all the made-up names, so two of them cannot collide even with the
    // same stem in the same folder.
    auto freshName = [&](const QString &dir, const QString &stem, const QString &suffix) {
        return dir + "/" + stem + QString::number(serial++) + suffix;
    };
    for (const QByteArray &content : std::as_const(contents)) {
        const QString dir = dirs[d.below(dirs.size())];
        QString path;
        const int kind = d.below(100);
        // Of a hundred files about 60 take a name from the list, 5 begin with a dot, 3 end in
        // .lnk, 3 in .TMP, and 29 get a plain unique name.
        if (kind < 60) {
            path = dir + "/" + names[d.below(int(std::size(names)))];
            // Also true for A.txt beside a.txt where the file system ignores case; writing there
            // would replace the earlier file.
            if (QFileInfo::exists(path))
                path = freshName(dir, "f", ".bin");
        } else if (kind < 65) {
            path = freshName(dir, ".f", "");
        } else if (kind < 68) {
            path = freshName(dir, "f", ".lnk");
        } else if (kind < 71) {
            path = freshName(dir, "f", ".TMP");
        } else {
            path = freshName(dir, "f", ".bin");
        }
        writeFile(path, content);
        if (d.chance(30))
            backdate(path, d);
        made << path;
    }
    // The check for an empty list comes first because below(0) returns 0, and made[0] would then
    // be out of range.
    if (!made.isEmpty() && d.chance(25)) {
        for (int h = d.between(1, 2); h > 0; --h)
            makeHardLink(made[d.below(made.size())], freshName(dirs[d.below(dirs.size())], "hl", ".bin"));
    }
    if (!made.isEmpty() && d.chance(20))
        QFile::link(made[d.below(made.size())], freshName(dirs[d.below(dirs.size())], "sl", ".bin"));
    // Counts the written files only; hard links and symbolic links are left out.
    tree.files = made.size();
    return tree;
}

// folders must be at least 1, since put() picks from dirs and needs an entry there.
RandomTree buildGroupTree(const QString &root, quint32 seed, int pairs, int triples, int folders)
{
    Draw d(seed);
    RandomTree tree;
    QStringList dirs;
    for (int i = 0; i < folders; ++i) {
        tree.topFolders << root + "/top" + QString::number(i);
        dirs << tree.topFolders.last() << tree.topFolders.last() + "/sub";
    }
    for (const QString &dir : std::as_const(dirs))
        QDir().mkpath(dir);
    int serial = 0;
    auto put = [&](const QByteArray &content) {
        writeFile(dirs[d.below(dirs.size())] + "/f" + QString::number(serial++) + ".bin", content);
        ++tree.files;
    };
    const int groups = pairs + triples;
    for (int g = 0; g < groups; ++g) {
        // The numbered first line keeps the groups different from each other even if their random
        // bytes should agree.
        const QByteArray content = "group " + QByteArray::number(g) + "\n" + d.bytes(d.between(1, 2000));
        // The first groups are the pairs, the rest the triples. With pairs 4 and triples 2, groups
        // 0 to 3 get two copies and 4 and 5 three: 14 files, and with a near miss and a single for
        // each group 26 in all.
        for (int c = g < pairs ? 2 : 3; c > 0; --c)
            put(content);
        QByteArray nearMiss = content;
        // Changes a byte after the line break, where at least one random byte was drawn, so the
        // group number stays intact and the near miss cannot equal another group's content.
        const int pos = d.between(content.indexOf('\n') + 1, content.size() - 1);
        nearMiss[pos] = char(nearMiss[pos] ^ 0x5a);
        put(nearMiss);
        put("single " + QByteArray::number(g) + "\n" + d.bytes(d.between(0, 2000)));
    }
    return tree;
}
