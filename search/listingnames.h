#ifndef LISTINGNAMES_H
#define LISTINGNAMES_H

#include "dirlisting.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>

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

// A name the toolkit would decode into something else would later be opened
// (or moved to the bin) as another file, so such names are left out.
inline bool survivesNameEncoding(QByteArrayView name)
{
    if (isAsciiName(name))
        return true;
    const QByteArray bytes = QByteArray::fromRawData(name.data(), name.size());
    return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

inline bool fitsListing(const DirListing *out, QByteArrayView name)
{
    return name.size() <= std::numeric_limits<quint16>::max()
        && qint64(out->names.size()) + name.size() <= std::numeric_limits<quint32>::max();
}

inline quint32 appendName(DirListing *out, QByteArrayView name)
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
