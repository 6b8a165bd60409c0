#ifndef NAMEORDER_H
#define NAMEORDER_H

#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <vector>

// The keys by which the toolkit sorts a folder listing (by name, ignoring
// case): each name in lower case (QString::toLower), compared by UTF-16 code
// units. Names are UTF-8; those beyond ASCII are lowered once, here, and
// ASCII names are compared in place.
class ListingNameKeys
{
public:
    explicit ListingNameKeys(const std::vector<QByteArrayView> &names);

    bool less(size_t a, size_t b) const;

private:
    const std::vector<QByteArrayView> &names;
    std::vector<QString> lowered; // null for ASCII names
};

// The comparator itself. std::sort takes it by value and copies it at every
// partition and recursion, so it holds nothing but a pointer to the keys:
// a comparator that owned them would make a sort quadratic in the entries.
class NameOrder
{
public:
    explicit NameOrder(const ListingNameKeys &keys) : keys(&keys) {}

    bool operator()(size_t a, size_t b) const { return keys->less(a, b); }

private:
    const ListingNameKeys *keys;
};

// The indexes of names in the toolkit's listing order. names must be in the
// order the folder enumerates its entries: entries that tie (names equal but
// for case) stay in whatever order std::sort makes of them, as in the
// toolkit's own listing, so only the same sort over the same sequence agrees.
std::vector<size_t> toolkitNameOrder(const std::vector<QByteArrayView> &names);

#endif
