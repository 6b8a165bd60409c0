#ifndef SEARCHSETTINGS_H
#define SEARCHSETTINGS_H

#include <QString>

// The choices that shape a search; stored as the one-line JSON file set.conf
// in the current working directory. Pairs such as contrastMd5/contrastName are
// made exclusive by the settings dialog only; the record enforces nothing.
struct SearchSettings
{
    bool contrastMd5 = true;
    bool contrastName = false;
    bool depthAll = true;
    bool depthFirst = false;
    bool admitEnable = false;
    QString admitExt;
    bool excludeEnable = true;
    bool excludeHide = true;
    bool excludeLnk = true;
    bool excludeSub = false;
    QString excludeExt;

    friend bool operator==(const SearchSettings &a, const SearchSettings &b);
    friend bool operator!=(const SearchSettings &a, const SearchSettings &b) { return !(a == b); }
};

// Whether a search with these settings compares names instead of contents.
// A search by name must be asked for: a damaged set.conf reads as neither
// flag set, and two files that merely share a name are no copies.
bool comparesByName(const SearchSettings &settings);

// The settings file name, resolved against the current working directory.
QString searchSettingsFileName();

SearchSettings loadSearchSettings();
// The same reading of another file, for tools that show what a set.conf
// would make the window do.
SearchSettings loadSearchSettingsFrom(const QString &fileName);
SearchSettings parseSearchSettings(const QString &text);
QString searchSettingsToJson(const SearchSettings &settings);
// Replaces set.conf atomically; where no file can be made beside it, writes
// it in place. Through a link it replaces the regular file the link leads
// to, or makes one where a link to nothing points; anything else there (a
// folder, device, FIFO or socket) is never replaced. Returns false when it
// cannot be written; the old file is then left as it was, except after a
// failed write in place.
bool saveSearchSettings(const SearchSettings &settings);

#endif
