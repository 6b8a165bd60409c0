#ifndef LISTINGNAMES_H
#define LISTINGNAMES_H

#include "folderscan.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <limits>

// Small pieces shared by the listings of every platform.

inline bool isAsciiName(QByteArrayView bytes)
{
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// A name that is no valid UTF-8 would be decoded into another name and later
// opened (or moved to the bin) as another file, so such names are left out.
// The walk's names and paths are UTF-8 on every platform: on POSIX systems
// they are the bytes the system takes (the toolkit's file name encoding there),
// on Windows the wide names converted, never the 8-bit code page.
inline bool survivesNameEncoding(QByteArrayView name)
{
    return isAsciiName(name) || QString::fromUtf8(name).toUtf8() == name;
}

inline bool fitsListing(const FolderListing *out, QByteArrayView name)
{
    return name.size() <= std::numeric_limits<quint16>::max()
        && qint64(out->names.size()) + name.size() <= std::numeric_limits<quint32>::max();
}

inline quint32 appendName(FolderListing *out, QByteArrayView name)
{
    const auto offset = static_cast<quint32>(out->names.size());
    out->names.append(name.data(), name.size());
    return offset;
}

inline qint64 wholeSeconds(qint64 msecs)
{
    return msecs / 1000;
}

#endif
