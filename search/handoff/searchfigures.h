#ifndef SEARCHFIGURES_H
#define SEARCHFIGURES_H

#include "searchstage.h"

#include <QtGlobal>

#include <array>
#include <cstddef>

// The figures of a search at one moment, as plain values: each read on its
// own while the search runs, so two of them need not be of one instant.
struct SearchFigures
{
    SearchStage stage = SearchStage::NotStarted;
    qint64 filesCollected = 0;
    qint64 filesDigested = 0;
    // Files left out: unreadable, gone or changed during the search.
    qint64 filesUnreadable = 0;
    // Files and folders left out because their names cannot be decoded.
    qint64 namesUndecodable = 0;
    // Folders whose listing the system refused or broke off.
    qint64 foldersUnreadable = 0;
    // Files and folders left out as born in the last two seconds (a folder
    // counts once, whatever it holds).
    qint64 itemsJustCreated = 0;
    // The read bytes never pass the total: they are read first, so they
    // stay within it in one snapshot too.
    qint64 bytesToDigest = 0;
    qint64 bytesDigested = 0; // all content read, samples included
    qint64 groupsStored = 0;
    qint64 filesStored = 0;
    // The size of the stored files that are not group heads.
    qint64 duplicateBytesStored = 0;
    std::array<qint64, searchStageCount> stageMsecs{};

    qint64 msecsIn(SearchStage s) const { return stageMsecs[size_t(s)]; }
};

#endif
