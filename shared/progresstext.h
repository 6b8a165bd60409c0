#ifndef PROGRESSTEXT_H
#define PROGRESSTEXT_H

#include "searchstage.h"

#include <QString>
#include <QtGlobal>

// What the window reads from a running search for the progress bar's text.
struct SearchProgress
{
    SearchStage stage = SearchStage::NotStarted;
    qint64 filesCollected = 0;
    qint64 bytesToDigest = 0;
    qint64 bytesDigested = 0;
    qint64 groupsStored = 0;
    qint64 filesStored = 0;
    bool sameNameOnly = false; // a search by name
};

// OutOfMemory: an allocation failed in the search, which stopped there.
enum class SearchOutcome { Completed, Stopped, RowCapReached, OutOfMemory };

// How a search ended and what it stored.
struct SearchSummary
{
    SearchOutcome outcome = SearchOutcome::Completed;
    qint64 groups = 0;
    qint64 files = 0;
    qint64 duplicateBytes = 0;    // the files that are not group heads
    qint64 unreadable = 0;        // files left out: unreadable, gone, changed
    qint64 undecodable = 0;       // files and folders left out for names that cannot be decoded
    qint64 unreadableFolders = 0; // folders whose listing the system refused or broke off
    qint64 justCreated = 0;       // files and folders left out as born in the last two seconds
    // Rows whose files went to the bin since the search.
    qint64 binnedFiles = 0;
    qint64 binnedBytes = 0;
    // Groups found that show one file or none now: moved to the bin or
    // hidden, their copies are no duplicates any more.
    qint64 groupsGone = 0;
    // A search by name: its groups only share a name, and nothing is known
    // to be space to free.
    bool sameNameOnly = false;
    // set.conf was damaged, so the search ran on the defaults.
    bool settingsDamaged = false;
};

// "12,345".
QString countText(qint64 count);
// Whole bytes below one kilobyte ("4 B"), then KB below one megabyte, then
// MB, then GB, with one decimal: "3.2 GB".
QString byteSizeText(qint64 bytes);

// The stage and its figures: "正在收集文件：已收集 12,345 个文件".
QString progressText(const SearchProgress &progress);
// One line on the outcome and the figures, shown when the search has ended:
// "查找完成：已找到 3 组共 7 个重复文件，可释放 1.2 MB", and once files went to
// the bin "，已移入回收站 4 个文件（40 B）"; once no group shows two files,
// "查找完成：已无重复文件，已移入回收站 …"; after a damaged set.conf it ends
// "；设置文件已损坏，已按默认设置查找".
QString summaryText(const SearchSummary &summary, int rowCap);

// While a stop waits for the file or the read in progress: "正在停止…".
QString stoppingText();
// While one row's file goes to the bin: "正在移入回收站…".
QString rowTrashWaitText();
// While an undo waits for its first file: "正在撤销…".
QString undoWaitText();

#endif
