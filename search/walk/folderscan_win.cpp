// The folder listing on Windows: FindFirstFileExW hands over the name, size,
// times and attributes of every entry from the folder itself, so listing a
// folder opens none of its files. A file's readability and identity are
// found out later, and only for the files that need them (openListedFiles).
#include "folderscan_whole.h"

#include "fileidentity.h"
#include "fileidentity_win.h"
#include "listingnames.h"
#include "nameorder.h"
#include "testhooks.h"
#include "walkrules.h"

#include <QFileInfo>

#include <new>

#include <windows.h>

namespace {

// Between the epochs of FILETIME (1601) and of the toolkit's times (1970).
constexpr qint64 fileTimeEpochMsecs = 11644473600000LL;

quint64 fileTimeUnits(const FILETIME &t)
{
    return (quint64(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// In whole milliseconds, as the toolkit reads it; a time of 0 is none.
qint64 fileTimeMsecs(const FILETIME &t)
{
    const quint64 units = fileTimeUnits(t);
    return units == 0 ? 0 : qint64(units / 10000) - fileTimeEpochMsecs;
}

struct FoundEntry
{
    quint32 nameOffset = 0;
    quint32 nameLength = 0;
    DWORD attributes = 0;
    qint64 size = 0;
    FILETIME created{};
    qint64 modifiedMsecs = 0;
    bool decodable = true;
    EntryVerdict verdict;
    FileIdentity identity; // of a kept folder, or of a file looked at by the toolkit
    bool unopened = false;
    bool link = false; // a symbolic link to a file
};

// Shortcuts the toolkit follows to their targets (its test is on the name,
// case and all), and links and junctions, whose own entries say nothing of
// their targets: those few are looked at as the toolkit looks at them.
bool leftToToolkit(const FoundEntry &e, QByteArrayView name)
{
    if (e.attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return true;
    return !(e.attributes & FILE_ATTRIBUTE_DIRECTORY) && name.endsWith(".lnk");
}

// The entries of one folder in the order it enumerates them, with their
// names (UTF-8) back to back.
struct FoundEntries
{
    std::vector<FoundEntry> entries;
    QByteArray names;

    QByteArrayView nameOf(const FoundEntry &e) const
    {
        return QByteArrayView(names.constData() + e.nameOffset, e.nameLength);
    }
};

// One entry as the enumeration gives it; "." and ".." are none.
void addFound(const WIN32_FIND_DATAW &data, FoundEntries *found)
{
    const wchar_t *wide = data.cFileName;
    if (wide[0] == L'.' && (wide[1] == 0 || (wide[1] == L'.' && wide[2] == 0)))
        return;
    const QString nameText = QString::fromWCharArray(wide);
    const QByteArray name = nameText.toUtf8();
    FoundEntry e;
    e.nameOffset = quint32(found->names.size());
    e.nameLength = quint32(name.size());
    e.attributes = data.dwFileAttributes;
    e.size = (qint64(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    e.created = data.ftCreationTime;
    e.modifiedMsecs = fileTimeMsecs(data.ftLastWriteTime);
    // The reparse tag comes with the entry.
    e.link = (e.attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        && !(e.attributes & FILE_ATTRIBUTE_DIRECTORY) && data.dwReserved0 == IO_REPARSE_TAG_SYMLINK;
    // A lone surrogate has no UTF-8 form: its bytes would name another file.
    e.decodable = QString::fromUtf8(name) == nameText && survivesNameEncoding(name);
    found->names.append(name);
    found->entries.push_back(e);
}

// Reads the entries of the folder. False when the stop flag ended it; a
// listing the system refused or broke off is marked in *listing.
bool findEntries(const QString &folder, const std::atomic<bool> &stop, FoundEntries *found,
                 FolderListing *listing)
{
    QString pattern = systemPath(folder);
    pattern += pattern.endsWith(QLatin1Char('\\')) ? QLatin1String("*") : QLatin1String("\\*");
    WIN32_FIND_DATAW data;
    HANDLE find =
        FindFirstFileExW(reinterpret_cast<LPCWSTR>(pattern.utf16()), FindExInfoBasic, &data,
                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        // Not even "." found: an empty drive; anything else hides what the
        // folder holds (no access, an I/O error). One gone or replaced by a
        // file since its parent was listed holds nothing to miss.
        const DWORD error = GetLastError();
        // Out of memory is no fault of the folder: the search ends for it.
        if (error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY)
            throw std::bad_alloc();
        listing->listingFailed = error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND
            && error != ERROR_DIRECTORY;
        return true;
    }
    bool stopped = false;
    do {
        if (stop.load(std::memory_order_relaxed)) {
            stopped = true;
            break;
        }
        addFound(data, found);
    } while (FindNextFileW(find, &data));
    if (!stopped && GetLastError() != ERROR_NO_MORE_FILES)
        listing->listingFailed = true;
    FindClose(find);
    return !stopped;
}

// The verdict on an entry left to the toolkit, with what it reads of it.
void judgeAsToolkit(const ListingRules &rules, QByteArrayView name, const QString &path,
                    FoundEntry *e)
{
    const QFileInfo info(path);
    e->verdict = judgeEntry(
        rules, name, e->decodable, EntryHint(), [&] { return toolkitEntryStatus(info); },
        [&] { return !isUnreadable(path); });
    if (e->verdict.kind == EntryVerdict::Kind::File
        || e->verdict.kind == EntryVerdict::Kind::Folder)
        e->identity = fileIdentity(path);
    e->size = info.size();
    e->modifiedMsecs = info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch();
}

// The verdict on any other entry, from what the enumeration gave.
void judgeAsFound(const ListingRules &rules, QByteArrayView name, const QString &path,
                  FoundEntry *e)
{
    const bool isFolder = e->attributes & FILE_ATTRIBUTE_DIRECTORY;
    EntryHint hint;
    hint.type = isFolder ? EntryHint::Type::Folder : EntryHint::Type::File;
    hint.hidden = e->attributes & FILE_ATTRIBUTE_HIDDEN;
    auto status = [&] {
        EntryStatus status;
        status.type = isFolder ? EntryStatus::Type::Folder : EntryStatus::Type::File;
        status.listed = true;
        status.hidden = hint.hidden;
        status.hasBirth = fileTimeUnits(e->created) != 0;
        status.birthMsecs = fileTimeMsecs(e->created);
        status.modifiedMsecs = e->modifiedMsecs;
        status.size = e->size;
        return status;
    };
    // Not opened here: whether it can be read is found out with its
    // identity, for the files that need one, or when it is read.
    e->verdict = judgeEntry(rules, name, e->decodable, hint, status, [] { return true; });
    e->unopened = e->verdict.kind == EntryVerdict::Kind::File;
    // A folder's identity tells a folder reached again, through a link.
    if (e->verdict.kind == EntryVerdict::Kind::Folder)
        e->identity = fileIdentity(path);
}

// The walk's verdict on every entry found. False when the stop flag ended it.
bool judgeFound(const QString &folder, const ListingRules &rules, const std::atomic<bool> &stop,
                FoundEntries *found)
{
    for (FoundEntry &e : found->entries) {
        if (stop.load(std::memory_order_relaxed))
            return false;
        const QByteArrayView name = found->nameOf(e);
        const QString path = folder + QLatin1Char('/') + QString::fromUtf8(name);
        if (leftToToolkit(e, name))
            judgeAsToolkit(rules, name, path, &e);
        else
            judgeAsFound(rules, name, path, &e);
    }
    return true;
}

void keepFile(const FoundEntry &e, QByteArrayView name, FolderListing *listing)
{
    if (!fitsListing(listing, name)) {
        ++listing->unreadableFiles;
        return;
    }
    ListedFile file;
    file.device = e.identity.device;
    file.inode = e.identity.index;
    file.identified = e.identity.valid;
    file.unopened = e.unopened;
    file.symbolicLink = e.link;
    file.size = e.size;
    file.mtime = wholeSeconds(e.modifiedMsecs);
    file.nameLength = quint16(name.size());
    file.nameOffset = appendName(listing, name);
    listing->files.push_back(file);
}

void keepFolder(const FoundEntry &e, QByteArrayView name, FolderListing *listing)
{
    if (!fitsListing(listing, name))
        return;
    ListedFolder sub;
    sub.device = e.identity.device;
    sub.inode = e.identity.index;
    sub.identified = e.identity.valid;
    sub.nameLength = quint16(name.size());
    sub.nameOffset = appendName(listing, name);
    listing->subFolders.push_back(sub);
}

// Keeps what passed, in the toolkit's order, and counts what was left out.
void keepFound(const FoundEntries &found, FolderListing *listing)
{
    // Every entry the toolkit would list takes part in the sort, kept or not.
    std::vector<size_t> listed;
    std::vector<QByteArrayView> listedNames;
    for (size_t i = 0; i < found.entries.size(); ++i) {
        const FoundEntry &e = found.entries[i];
        listing->unreadableFiles += e.verdict.unreadable;
        listing->undecodableNames += e.verdict.undecodable;
        listing->justCreatedItems += e.verdict.justCreated;
        if (e.verdict.kind == EntryVerdict::Kind::Unlisted)
            continue;
        listed.push_back(i);
        listedNames.push_back(found.nameOf(e));
    }
    const std::vector<size_t> order = toolkitNameOrder(listedNames);
    for (const size_t at : order) {
        const FoundEntry &e = found.entries[listed[at]];
        if (e.verdict.kind == EntryVerdict::Kind::File)
            keepFile(e, listedNames[at], listing);
        else if (e.verdict.kind == EntryVerdict::Kind::Folder)
            keepFolder(e, listedNames[at], listing);
    }
}

} // namespace

// The whole listing is made here; the entries' status came with their names,
// so there is nothing for other threads to share.
void FolderScan::read(FolderAnchor *)
{
    FolderListing &listing = state->listing;
    if (!runListingHook(utf8Path)) {
        listing.listingFailed = true;
        return;
    }
    const QString folder = QString::fromUtf8(utf8Path);
    FoundEntries found;
    if (!findEntries(folder, stop, &found, &listing) || !judgeFound(folder, rules, stop, &found)) {
        state->stopped = true;
        return;
    }
    keepFound(found, &listing);
}
