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

// The settings file name, resolved against the current working directory.
QString searchSettingsFileName();

SearchSettings loadSearchSettings();
SearchSettings parseSearchSettings(const QString &text);
QString searchSettingsToJson(const SearchSettings &settings);
// Replaces set.conf atomically; returns false (and leaves the old file as it
// was) when it cannot be written.
bool saveSearchSettings(const SearchSettings &settings);

#endif
