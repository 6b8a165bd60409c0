/*
 * Compacts the collected files and builds paths on demand. A file names its folder by index and a
 * folder its parent, so a path comes from climbing to the searched folder and putting that
 * folder's own path in front. Removal shifts positions, so whatever is keyed by position must be
 * remapped through the returned table.
 */
#include "collectedfiles.h"

std::vector<qint32> CollectedFiles::removeFiles(const std::vector<bool> &dropped)
{
    const qsizetype n = count();
    std::vector<qint32> newPos(size_t(n), -1);
    qint32 kept = 0;
    size_t folder = 0;
    for (qsizetype pos = 0; pos < n; ++pos) {
        // An end is rewritten once pos reaches it, while kept counts the survivors before it. With
        // ends {2, 4} and only position 1 dropped, the ends become {1, 3} and newPos {0, -1, 1,
        // 2}.
        for (; folder < folderEnds.size() && folderEnds[folder] <= pos; ++folder)
            folderEnds[folder] = kept;
        if (dropped[size_t(pos)])
            continue;
        newPos[size_t(pos)] = kept;
        // kept never passes pos, so no entry still to be read is overwritten.
        files[size_t(kept)] = files[size_t(pos)];
        ++kept;
    }
    // Ends equal to the old count are not reached inside the loop.
    for (; folder < folderEnds.size(); ++folder)
        folderEnds[folder] = kept;
    files.resize(size_t(kept));
    files.shrink_to_fit();
    return newPos;
}

QByteArray CollectedFiles::utf8Below(quint32 folder, QByteArrayView name, quint32 *top) const
{
    qsizetype length = name.isEmpty() ? 0 : 1 + name.size();
    quint32 at = folder;
    while (folders[at].parent >= 0) {
        length += 1 + folders[at].nameLength;
        at = quint32(folders[at].parent);
    }
    *top = folders[at].nameOffset;
    // Filled from the back, as the climb meets the innermost name first. The measuring loop above
    // must count exactly what put() writes: f in /a/b takes 2 + 2 + 2 bytes.
    QByteArray below(length, Qt::Uninitialized);
    char *end = below.data() + length;
    auto put = [&end](QByteArrayView piece) {
        end -= piece.size();
        std::copy(piece.begin(), piece.end(), end);
        *--end = '/';
    };
    if (!name.isEmpty())
        put(name);
    for (at = folder; folders[at].parent >= 0; at = quint32(folders[at].parent)) {
        const WalkedFolder &d = folders[at];
        const FolderListing &parent = listings[size_t(folders[size_t(d.parent)].listing)];
        put(QByteArrayView(parent.names.constData() + d.nameOffset, d.nameLength));
    }
    return below;
}

QByteArray CollectedFiles::utf8PathBelow(quint32 folder, QByteArrayView name) const
{
    quint32 top = 0;
    const QByteArray below = utf8Below(folder, name, &top);
    return searchedFolders[top].utf8Path + below;
}

QString CollectedFiles::pathBelow(quint32 folder, QByteArrayView name) const
{
    quint32 top = 0;
    const QByteArray below = utf8Below(folder, name, &top);
    // The searched folder as given: its text need not survive UTF-8.
    return searchedFolders[top].path + QString::fromUtf8(below);
}
