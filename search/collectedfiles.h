#ifndef COLLECTEDFILES_H
#define COLLECTEDFILES_H

#include "contentreader.h"
#include "dirlisting.h"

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

// A folder the walk entered, under the path through which it was entered.
struct WalkedDir
{
    QString path;
    QByteArray utf8Path;
    qint32 listing = -1;
};

// A collected file: its folder (an index into dirs) and its place in that
// folder's listing. Paths are built only when needed.
struct CollectedFile
{
    quint32 dir = 0;
    quint32 file = 0;
};

// The files of a search in collection order, compactly: a position in files
// is the file's position in the key list.
struct CollectedFiles
{
    std::deque<DirListing> listings;
    std::vector<WalkedDir> dirs;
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
        return listings[size_t(dirs[f.dir].listing)].files[f.file];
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
        const DirListing &listing = listings[size_t(dirs[f.dir].listing)];
        return listing.nameOf(listing.files[f.file]);
    }
    QString pathAt(qsizetype pos) const
    {
        return dirs[files[size_t(pos)].dir].path + QLatin1Char('/')
            + QString::fromUtf8(nameAt(pos));
    }
    QByteArray utf8PathAt(qsizetype pos) const
    {
        const QByteArrayView name = nameAt(pos);
        const QByteArray &dir = dirs[files[size_t(pos)].dir].utf8Path;
        QByteArray path;
        path.reserve(dir.size() + 1 + name.size());
        path.append(dir).append('/').append(name.data(), name.size());
        return path;
    }

private:
    template <typename Taken>
    const Taken *takenAt(const std::vector<std::vector<Taken>> &perListing, qsizetype pos) const
    {
        if (perListing.empty())
            return nullptr;
        const CollectedFile &f = files[size_t(pos)];
        const std::vector<Taken> &taken = perListing[size_t(dirs[f.dir].listing)];
        return taken.empty() || !taken[f.file].taken ? nullptr : &taken[f.file];
    }
};

#endif
