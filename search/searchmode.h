#ifndef SEARCHMODE_H
#define SEARCHMODE_H

#include <QLatin1String>
#include <QString>

// How a search pairs its files: among all files of all folders ("compAll"),
// or the first folder's files against those of the others ("compFirst").
enum class SearchMode { AllFolders, FirstAgainstOthers };

// The mode a mode string names; false for a string that names none. The
// one place that reads those strings.
inline bool searchModeFromName(const QString &name, SearchMode *mode)
{
    if (name == QLatin1String("compAll"))
        *mode = SearchMode::AllFolders;
    else if (name == QLatin1String("compFirst"))
        *mode = SearchMode::FirstAgainstOthers;
    else
        return false;
    return true;
}

#endif
