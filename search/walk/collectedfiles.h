#ifndef COLLECTEDFILES_H
#define COLLECTEDFILES_H

#include "contentreader.h"
#include "folderscan.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <deque>
#include <vector>

// A file's sample (see ContentReader::sample) taken where it was opened once
// after the walk, which spares the sample stage another open of it.
struct OpeningSample
{
    quint64 hash = 0;
    bool taken = false;
};

// The same for the head stage: the digest of a small file's whole content,
// and the file as it was opened for it.
struct OpeningHead
{
    ContentReader::Digest digest;
    ContentReader::Stamp stamp;
    bool taken = false;
};

// A folder the walk entered, under the path through which it was entered:
// its parent and its name there, so that what a deep tree holds follows the
// length of its names rather than that of its paths. A searched folder has
// no parent; its name is then the index of its path in searchedFolders.
struct WalkedFolder
{
    qint32 parent = -1;
    qint32 listing = -1;
    quint32 nameOffset = 0; // in the parent's listing names
    quint16 nameLength = 0;
};

// A searched folder as given, and in the walk's UTF-8.
struct SearchedFolder
{
    QString path;
    QByteArray utf8Path;
};

// A collected file: its folder (an index into folders) and its place in that
// folder's listing. Paths are built only when needed.
struct CollectedFile
{
    quint32 folder = 0;
    quint32 file = 0;
};

// The files of a search in collection order, compactly: a position in files
// is the file's position in the key list.
struct CollectedFiles
{
    std::deque<FolderListing> listings;
    std::vector<SearchedFolder> searchedFolders;
    std::vector<WalkedFolder> folders;
    std::vector<CollectedFile> files;
    // Per searched folder, the number of files collected up to its end.
    std::vector<qsizetype> folderEnds;
    // Devices on which two files or folders reported one identity while
    // they differed: there a file is known by its path instead.
    std::vector<quint64> untrustedDevices;
    // Per listing, by the files' places in it, what was read where the files
    // were opened after the walk (Windows); empty where nothing was.
    std::vector<std::vector<OpeningSample>> openingSamples;
    std::vector<std::vector<OpeningHead>> openingHeads;

    bool identitiesTrusted(quint64 device) const
    {
        return std::find(untrustedDevices.begin(), untrustedDevices.end(), device)
            == untrustedDevices.end();
    }

    qsizetype count() const { return qsizetype(files.size()); }
    // Takes the files dropped (a flag per position) out, the others keeping
    // their order, and the folders' ends with them; returns the new position
    // of each old one, -1 for a dropped one.
    std::vector<qint32> removeFiles(const std::vector<bool> &dropped);
    const ListedFile &fileAt(qsizetype pos) const
    {
        const CollectedFile &f = files[size_t(pos)];
        return listings[size_t(folders[f.folder].listing)].files[f.file];
    }
    // The sample or head digest taken when the file was opened after the
    // walk, or null.
    const OpeningSample *openingSampleAt(qsizetype pos) const
    {
        return takenAt(openingSamples, pos);
    }
    const OpeningHead *openingHeadAt(qsizetype pos) const { return takenAt(openingHeads, pos); }
    QByteArrayView nameAt(qsizetype pos) const
    {
        const CollectedFile &f = files[size_t(pos)];
        const FolderListing &listing = listings[size_t(folders[f.folder].listing)];
        return listing.nameOf(listing.files[f.file]);
    }
    // The name of a folder below a searched one, in its parent.
    QByteArrayView folderNameAt(quint32 folder) const
    {
        const WalkedFolder &d = folders[folder];
        return QByteArrayView(listings[size_t(folders[size_t(d.parent)].listing)].names.constData()
                                  + d.nameOffset,
                              d.nameLength);
    }
    // A folder's path, made from its parents' names; the files' paths.
    QString folderPath(quint32 folder) const { return pathBelow(folder, QByteArrayView()); }
    QByteArray folderUtf8Path(quint32 folder) const
    {
        return utf8PathBelow(folder, QByteArrayView());
    }
    QString pathAt(qsizetype pos) const
    {
        return pathBelow(files[size_t(pos)].folder, nameAt(pos));
    }
    QByteArray utf8PathAt(qsizetype pos) const
    {
        return utf8PathBelow(files[size_t(pos)].folder, nameAt(pos));
    }

private:
    // The path of the entry named name in the walked folder at that index (the folder's own
    // path for an empty name).
    QString pathBelow(quint32 folder, QByteArrayView name) const;
    QByteArray utf8PathBelow(quint32 folder, QByteArrayView name) const;
    // The part below its searched folder, from its first slash on.
    QByteArray utf8Below(quint32 folder, QByteArrayView name, quint32 *top) const;

    template <typename Taken>
    const Taken *takenAt(const std::vector<std::vector<Taken>> &perListing, qsizetype pos) const
    {
        if (perListing.empty())
            return nullptr;
        const CollectedFile &f = files[size_t(pos)];
        const std::vector<Taken> &taken = perListing[size_t(folders[f.folder].listing)];
        return taken.empty() || !taken[f.file].taken ? nullptr : &taken[f.file];
    }
};

#endif
