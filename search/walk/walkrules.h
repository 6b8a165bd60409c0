#ifndef WALKRULES_H
#define WALKRULES_H

#include "folderscan.h"
#include "walkfilter.h"

#include <QByteArrayView>
#include <QtGlobal>

class QFileInfo;

// What a listing knows of one entry before it asks the system anything more:
// the type the enumeration gave (links not followed) and, for a plain file
// or folder, whether it is hidden.
struct EntryHint
{
    enum class Type : quint8 { Unknown, File, Folder };
    Type type = Type::Unknown;
    bool hidden = false; // only where type is File or Folder
};

// An entry's status, links followed.
struct EntryStatus
{
    // Missing: it could not be examined (gone, a broken link, no access).
    // Other: neither file nor folder; listed: whether the toolkit's listing
    // shows it all the same (a link to a pipe, say).
    enum class Type : quint8 { Missing, File, Folder, Other };
    Type type = Type::Missing;
    bool listed = false;
    bool hidden = false;
    bool hasBirth = false;
    qint64 birthMsecs = 0;
    qint64 modifiedMsecs = 0;
    qint64 size = 0; // of a file
};

// What the walk does with an entry. Unlisted ones take no part in the
// listing's order; Passed ones do, but are not kept.
struct EntryVerdict
{
    enum class Kind : quint8 { Unlisted, Passed, File, Folder };
    Kind kind = Kind::Unlisted;
    bool unreadable = false;  // a file the filters keep that cannot be read
    bool undecodable = false; // a file or folder the filters keep whose name cannot be decoded
    bool justCreated = false; // a file or folder left out as born in the last two seconds
};

// The walk's rules for one entry, for the listings of every platform alike.
// status() is asked only where the name and the hint leave the entry
// undecided, and canRead() only for a file about to be kept: both may cost a
// call to the system. decodable: whether the name survives the walk's name
// encoding (see survivesNameEncoding).
template <typename Status, typename CanRead>
EntryVerdict judgeEntry(const ListingRules &rules, QByteArrayView name, bool decodable,
                        const EntryHint &hint, Status status, CanRead canRead)
{
    using Kind = EntryVerdict::Kind;
    const WalkFilter &filter = rules.filter();
    const bool hinted = hint.type != EntryHint::Type::Unknown;
    EntryVerdict verdict;
    auto skippedFile = [&](bool hidden) {
        return (filter.skipHidden && hidden) || rules.suffixExcluded(name);
    };
    auto skippedFolder = [&](bool hidden) {
        return filter.skipSubFolders || (filter.skipHidden && hidden) || rules.folderExcluded(name);
    };
    // Decided by the name alone, without a look at the status.
    if (decodable && hint.type == EntryHint::Type::File && skippedFile(hint.hidden))
        return EntryVerdict{Kind::Passed, false, false, false};
    if (decodable && hint.type == EntryHint::Type::Folder && skippedFolder(hint.hidden))
        return EntryVerdict{Kind::Passed, false, false, false};
    const EntryStatus st = status();
    const bool hidden = hinted ? hint.hidden : st.hidden;
    const bool isFile = st.type == EntryStatus::Type::File;
    const bool isFolder = st.type == EntryStatus::Type::Folder;
    if (st.type == EntryStatus::Type::Missing) {
        // A broken link is not listed; a file or folder that cannot be
        // examined is, and is passed over.
        verdict.kind = hinted ? Kind::Passed : Kind::Unlisted;
        verdict.unreadable =
            decodable && hint.type == EntryHint::Type::File && !skippedFile(hint.hidden);
        return verdict;
    }
    verdict.kind = isFile || isFolder || hinted || st.listed ? Kind::Passed : Kind::Unlisted;
    // A file outside the size range is not searched at all, not even
    // counted as left out; it still takes its place in the listing's order.
    if (isFile && filter.sizeOutside(st.size))
        return verdict;
    if (!decodable) {
        // Its name would be read back as another file's.
        verdict.undecodable =
            (isFile && !skippedFile(hidden)) || (isFolder && !skippedFolder(hidden));
        return verdict;
    }
    if (isFile && !skippedFile(hidden)) {
        if (isFlashEntry(false, st.hasBirth, st.birthMsecs, st.modifiedMsecs)) {
            verdict.justCreated = true;
        } else if (canRead()) {
            verdict.kind = Kind::File;
        } else {
            verdict.unreadable = true;
        }
    } else if (isFolder && !skippedFolder(hidden)) {
        if (isFlashEntry(true, st.hasBirth, st.birthMsecs, st.modifiedMsecs))
            verdict.justCreated = true;
        else
            verdict.kind = Kind::Folder;
    }
    return verdict;
}

// An entry's status as the toolkit reads it, for the listing made through
// the toolkit and for the entries a system listing leaves to it.
EntryStatus toolkitEntryStatus(const QFileInfo &info);

#endif
