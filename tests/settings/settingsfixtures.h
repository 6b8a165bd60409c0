#ifndef SETTINGSFIXTURES_H
#define SETTINGSFIXTURES_H

#include <QByteArray>
#include <QStringList>

#include "searchsettings.h"

// What the program writes for a record with the defaults.
QByteArray defaultDocument();

// Every member false or "".
SearchSettings allOffSettings();
// What a settings object with every member false or "" (or none at all) reads
// as: the same, but for the defaults of the comparison and the depth, since
// neither of a pair chosen is no search anyone asked for.
SearchSettings allOffRead();

// Removes set.conf from the working folder, whether file, link or folder.
void removeSettingsFile();
// Bytes of set.conf, or a null array when it is not a readable regular file.
QByteArray settingsFileBytes();
// Files beside set.conf that a writer left behind (its temporary copies).
QStringList strayTempFiles();

// Lets QCOMPARE print records.
char *toString(const SearchSettings &settings);

#endif
