#include "secondpathstage.h"

#include "collectedfiles.h"
#include "secondpaths.h"

#include <QFileInfo>
#include <QHashFunctions>

#include <algorithm>

namespace {

// The identities second paths are told by. On a device whose identities
// cannot be trusted a file is known by its canonical path instead, links
// resolved, so that a link to a collected file is still its second path
// (hard links there are no longer told for one file). Looked up once, and
// only for files that share their size with another.
class PathIdentities
{
public:
    explicit PathIdentities(const CollectedFiles &files)
        : files(files)
        , byPath(files.untrustedDevices.empty() ? 0 : size_t(files.count()), 0)
    {
    }

    FileIdentity identityAt(qint32 pos)
    {
        const ListedFile &file = files.fileAt(pos);
        if (byPath.empty() || files.identitiesTrusted(file.device))
            return file.identity();
        quint64 &key = byPath[size_t(pos)];
        if (key == 0) {
            const QString path = files.pathAt(pos);
            const QString canonical = QFileInfo(path).canonicalFilePath();
            // 0 marks a key not looked up yet.
            key = std::max<quint64>(1, quint64(qHash(canonical.isEmpty() ? path : canonical, 0)));
        }
        return FileIdentity{file.device, key, true};
    }

private:
    const CollectedFiles &files;
    std::vector<quint64> byPath; // per position; 0 not looked up yet
};

} // namespace

FileGroups SecondPathStage::run(const StageContext &context, FileGroups groups, FileGroups *)
{
    CollectedFiles &collected = *context.files;
    std::vector<bool> dropped(size_t(collected.count()), false);
    bool anyDropped = false;
    SecondPathScratch scratch;
    PathIdentities pathIdentities(collected);
    for (qsizetype g = 0; g < groups.count(); ++g) {
        if (context.stopped())
            return groups;
        // Positions ascend within a group: collection order.
        const qint32 *members = groups.first(g);
        const auto identityAt = [&](size_t i) { return pathIdentities.identityAt(members[i]); };
        const auto isLink = [&](size_t i) { return collected.fileAt(members[i]).symbolicLink; };
        const auto mark = [&](size_t i) { dropped[size_t(members[i])] = true; };
        if (markSecondPaths(size_t(groups.sizeOf(g)), identityAt, isLink, mark, &scratch))
            anyDropped = true;
    }
    if (!anyDropped)
        return groups;
    const std::vector<qint32> newPos = collected.removeFiles(dropped);
    // The renumbering keeps the order, so each group stays ascending.
    groups.filter([&](qint32 pos) { return newPos[size_t(pos)] >= 0; },
                  [](const qint32 *first, const qint32 *last) { return last - first >= 2; });
    groups.renumber([&](qint32 pos) { return newPos[size_t(pos)]; });
    return groups;
}
