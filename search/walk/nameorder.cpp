/*
 * Sorts indexes and leaves the names where they are: toolkitNameOrder builds the keys once, then
 * std::sort asks less() about pairs of indexes. less() picks a comparison by which sides are
 * ASCII; all of them must rank by the same lowered UTF-16 units, or the order would contradict
 * itself.
 */
#include "nameorder.h"

#include "listingnames.h"

#include <algorithm>

namespace {

char16_t asciiLower(char c)
{
    return char16_t((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : static_cast<unsigned char>(c));
}

// Negative, zero or positive, as QString::compare of the two lowered names.
int compareAscii(QByteArrayView x, QByteArrayView y)
{
    const qsizetype common = qMin(x.size(), y.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t cx = asciiLower(x[i]);
        const char16_t cy = asciiLower(y[i]);
        if (cx != cy)
            return cx < cy ? -1 : 1;
    }
    // Equal so far, the shorter name goes first: "ab" before "ABC".
    return x.size() < y.size() ? -1 : (x.size() > y.size() ? 1 : 0);
}

int compareAsciiToLowered(QByteArrayView x, const QString &y)
{
    const qsizetype common = qMin(x.size(), y.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t cx = asciiLower(x[i]);
        const char16_t cy = y[i].unicode();
        if (cx != cy)
            return cx < cy ? -1 : 1;
    }
    return x.size() < y.size() ? -1 : (x.size() > y.size() ? 1 : 0);
}

} // namespace

// Only a reference to names is kept, so the vector must outlive the keys.
ListingNameKeys::ListingNameKeys(const std::vector<QByteArrayView> &names)
    : names(names), lowered(names.size())
{
    for (size_t i = 0; i < names.size(); ++i) {
        if (!isAsciiName(names[i]))
            lowered[i] = QString::fromUtf8(names[i]).toLower();
    }
}

bool ListingNameKeys::less(size_t a, size_t b) const
{
    const bool asciiA = lowered[a].isNull();
    const bool asciiB = lowered[b].isNull();
    if (asciiA && asciiB)
        return compareAscii(names[a], names[b]) < 0;
    if (asciiA)
        return compareAsciiToLowered(names[a], lowered[b]) < 0;
    // The arguments are swapped, so the sign is too: for "É" against "z", 0x7A is below 0xE9,
    // giving -1 and false.
    if (asciiB)
        return compareAsciiToLowered(names[b], lowered[a]) > 0;
    return lowered[a].compare(lowered[b]) < 0;
}

std::vector<size_t> toolkitNameOrder(const std::vector<QByteArrayView> &names)
{
    std::vector<size_t> order(names.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Must live until the sort ends, since each comparator copy points here.
    const ListingNameKeys keys(names);
    std::sort(order.begin(), order.end(), NameOrder(keys));
    return order;
}
