#ifndef SEARCHSETTINGS_H
#define SEARCHSETTINGS_H

#include <QString>
#include <QStringList>
#include <QtGlobal>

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
    // Files smaller than sizeMin or larger than sizeMax bytes are not
    // searched; 0 is no bound. Stored only when one of them is set.
    qint64 sizeMin = 0;
    qint64 sizeMax = 0;
    // Sub-folders not entered: a name, a pattern with * and ?, or a full
    // folder path. Stored only when not empty.
    QStringList excludeFolders;

    friend bool operator==(const SearchSettings &a, const SearchSettings &b);
    friend bool operator!=(const SearchSettings &a, const SearchSettings &b) { return !(a == b); }
};

// Whether a search with these settings compares names instead of contents.
// A search by name must be asked for: a hand-edited set.conf may set both
// flags, and two files that merely share a name are no copies.
bool comparesByName(const SearchSettings &settings);

// The settings file name, resolved against the current working directory.
QString searchSettingsFileName();

// The longest first line read as settings, in bytes, and the longest document
// written: past it a line is a damaged file, and a huge file, a sparse one or
// a link to a large file is never read whole.
constexpr qint64 settingsLineLimit = 64 * 1024;

// What one reading of set.conf gave. Every reader (the window's search, the
// settings dialog, dupscan) goes through this one, so they agree.
struct SettingsReading
{
    SearchSettings settings;
    // The file is there but its first line holds no settings object (cut,
    // spread over several lines, not JSON, or longer than settingsLineLimit):
    // the defaults stand in for it, and the user is to be told.
    bool damaged = false;
};

SettingsReading readSearchSettings();
SettingsReading readSearchSettingsFrom(const QString &fileName);
SearchSettings loadSearchSettings();
// The same reading of another file, for tools that show what a set.conf
// would make the window do.
SearchSettings loadSearchSettingsFrom(const QString &fileName);
// A text that is no JSON object reads as the defaults, with *damaged set. In
// an object, a missing or mistyped member reads as false or "", except that
// where neither comparison, or neither depth, is chosen, that pair takes its
// defaults: no search was asked for that way.
//
// A size bound that is no whole number of bytes from 0 up reads as none, and
// so does a largest size below the smallest: a hand-edited bound never fails
// the reading, nor makes the search skip every file.
SearchSettings parseSearchSettings(const QString &text, bool *damaged = nullptr);
// The excluded folder entries as stored and used: each trimmed, the empty
// ones and repeats dropped (the first kept), in their order.
QStringList cleanExcludeFolders(const QStringList &entries);
// The size range and the excluded folders are written only when set, so a
// record with the defaults gives the same document as before they existed.
QString searchSettingsToJson(const SearchSettings &settings);
// Replaces set.conf atomically, with a new file beside it renamed over it.
// Through a link it replaces the regular file the link leads to, or makes one
// where a link to nothing points; anything else there (a folder, device,
// FIFO or socket) is never replaced. Where the folder takes no new file, a
// writable set.conf is rewritten in place: the free space is checked first
// and the old bytes are put back when the write fails. Returns false when the
// document could not be written whole (or is longer than settingsLineLimit);
// the old file is then left as it was.
bool saveSearchSettings(const SearchSettings &settings);

#endif
