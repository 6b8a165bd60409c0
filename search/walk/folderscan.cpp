/*
 * Decides by suffix which file names a listing may keep, and lists a folder in two ways.
 * listFolder() runs the three steps of FolderScan on the calling thread, while
 * listFolderPortable() does the same work entry by entry through Qt. In the portable listing
 * judgeEntry() gives the verdict on each entry, and only entries judged a file or folder are added
 * to the output.
 */
#include "folderscan.h"

#include "fileidentity.h"
#include "listingnames.h"
#include "walkrules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

ListingRules::ListingRules(const WalkFilter &filter)
    : walkFilter(filter)
{
    // Sets, not lists: a list of many thousands would be searched per file.
    for (const QString &ext : filter.admitExts) {
        // Each extension is held both as bytes and as text, for the two routes in
        // suffixExcluded(). Only the file's suffix is lowered there, so the extensions must
        // already be in lower case to match.
        admitUtf8.insert(ext.toUtf8());
        admitText.insert(ext);
    }
    for (const QString &ext : filter.excludeExts) {
        excludeUtf8.insert(ext.toUtf8());
        excludeText.insert(ext);
    }
}

// An empty admit set admits every suffix, and a suffix in both sets is excluded. "A.TAR.GZ" is
// tested as "gz"; a name without a dot has an empty suffix, which a filled admit set rejects
// unless it holds an empty entry.
bool ListingRules::suffixExcluded(QByteArrayView name) const
{
    if (admitUtf8.isEmpty() && excludeUtf8.isEmpty())
        return false;
    const qsizetype dot = name.lastIndexOf('.');
    const QByteArrayView suffix = dot < 0 ? QByteArrayView() : name.sliced(dot + 1);
    char lower[256];
    // Lowering bytes is right only for ASCII, and the buffer is fixed, so other suffixes and those
    // over 256 bytes are compared as text.
    if (!isAsciiName(suffix) || suffix.size() > qsizetype(sizeof lower)) {
        const QString text = QString::fromUtf8(suffix).toLower();
        if (!admitText.isEmpty() && !admitText.contains(text))
            return true;
        return !excludeText.isEmpty() && excludeText.contains(text);
    }
    for (qsizetype i = 0; i < suffix.size(); ++i) {
        const char c = suffix[i];
        lower[i] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    // Wraps the buffer without copying it, which spares an allocation per file; lowered must not
    // outlive lower.
    const QByteArray lowered = QByteArray::fromRawData(lower, suffix.size());
    if (!admitUtf8.isEmpty() && !admitUtf8.contains(lowered))
        return true;
    if (!excludeUtf8.isEmpty() && excludeUtf8.contains(lowered))
        return true;
    return false;
}

bool listFolder(const QByteArray &utf8Path, const ListingRules &rules,
                const std::atomic<bool> &stop, FolderListing *out)
{
    FolderScan scan(utf8Path, rules, stop);
    scan.read();
    scan.examine(0, scan.entryCount());
    return scan.finish(out);
}

bool listFolderPortable(const QByteArray &utf8Path, const ListingRules &rules,
                        const std::atomic<bool> &stop, FolderListing *out)
{
    const QString folder = QString::fromUtf8(utf8Path);
    // Collection order, and so which copy heads a group, follows this order;
    // it is the one QDir::NoSort falls back to (every QDir's default), written out.
    const QStringList names =
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::AllDirs | QDir::NoDotAndDotDot,
                               QDir::Name | QDir::IgnoreCase);
    for (const QString &nameText : names) {
        // Entries added before the stop remain in out, so a false return means a partial listing.
        if (stop.load(std::memory_order_relaxed))
            return false;
        const QByteArray name = nameText.toUtf8();
        const QString path = folder + QLatin1Char('/') + nameText;
        const QFileInfo info(path);
        // A wide name with a lone surrogate (Windows allows them) has no
        // UTF-8 form: its bytes would name another file.
        const bool decodable = QString::fromUtf8(name) == nameText && survivesNameEncoding(name)
            && fitsListing(out, name);
        // Status and readability are passed as callables, leaving it to judgeEntry() whether they
        // are run. The hint is empty because entryList() yields names alone.
        const EntryVerdict verdict = judgeEntry(
            rules, name, decodable, EntryHint(), [&] { return toolkitEntryStatus(info); },
            [&] { return !isUnreadable(path); });
        // Counted before the kind is looked at, so that entries left out are still reported.
        out->unreadableFiles += verdict.unreadable;
        out->undecodableNames += verdict.undecodable;
        out->justCreatedItems += verdict.justCreated;
        if (verdict.kind == EntryVerdict::Kind::File) {
            const FileIdentity id = fileIdentity(path);
            ListedFile file;
            file.device = id.device;
            file.inode = id.index;
            file.identified = id.valid;
            file.symbolicLink = info.isSymbolicLink();
            file.size = info.size();
            file.mtime =
                wholeSeconds(info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch());
            file.nameLength = quint16(name.size());
            // An offset is kept rather than a pointer, since names may move in memory as it grows.
            file.nameOffset = appendName(out, name);
            out->files.push_back(file);
        } else if (verdict.kind == EntryVerdict::Kind::Folder) {
            const FileIdentity id = fileIdentity(path);
            // The stamp keeps its default size of -1, not known, as no folder status is recorded
            // here.
            ListedFolder sub;
            sub.device = id.device;
            sub.inode = id.index;
            sub.identified = id.valid;
            sub.nameLength = quint16(name.size());
            sub.nameOffset = appendName(out, name);
            out->subFolders.push_back(sub);
        }
    }
    return true;
}
