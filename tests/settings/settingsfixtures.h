#ifndef SETTINGSFIXTURES_H
#define SETTINGSFIXTURES_H

#include <QByteArray>
#include <QStringList>

#include "searchsettings.h"

// What the program writes for a record with the defaults.
QByteArray defaultDocument();

// What a readable file without usable content gives: every member false or "".
SearchSettings allOffSettings();

// Removes set.conf from the working folder, whether file, link or folder.
void removeSettingsFile();
// Bytes of set.conf, or a null array when it is not a readable regular file.
QByteArray settingsFileBytes();
// Files beside set.conf that a writer left behind (its temporary copies).
QStringList strayTempFiles();

// Lets QCOMPARE print records.
char *toString(const SearchSettings &settings);

#endif
