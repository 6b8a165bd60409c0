#ifndef FOLDEREXCLUSION_H
#define FOLDEREXCLUSION_H

#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

// The sub-folders a search does not enter. Each entry is a folder name or a
// pattern of one, with * (any run of characters) and ? (any one character),
// or, when it holds a separator ('/', and '\' on Windows), a full folder
// path or a pattern of one, whose wildcards stay within one part of the
// path. Names and paths compare ignoring case on Windows and keeping it
// elsewhere, as the file systems there do. Trailing separators of an entry
// are dropped. Made once per search; the tests are then plain lookups.
class FolderExclusion
{
public:
    FolderExclusion() = default;
    explicit FolderExclusion(const QStringList &entries);

    bool isEmpty() const { return !hasNames() && !hasPaths(); }
    bool hasNames() const { return !names.isEmpty() || !namePatterns.isEmpty(); }
    bool hasPaths() const { return !paths.isEmpty() || !pathPatterns.isEmpty(); }

    // Whether a sub-folder of this name is left out.
    bool excludesName(QStringView name) const;
    // Whether the sub-folder at this path is left out by an entry with a
    // separator; a relative path is taken from the current folder.
    bool excludesPath(QStringView path) const;
    // Either of the two, for the sub-folder at path.
    bool excludes(QStringView path) const;

private:
    QSet<QString> names;      // entries without wildcards, in compared form
    QStringList namePatterns; // the others
    QSet<QString> paths;
    QStringList pathPatterns;
};

// Whether text matches pattern, * and ? standing for any run of characters
// and any one; within a path (inPath) neither stands for a '/'. Both as
// given: case is the caller's.
bool wildcardMatches(QStringView pattern, QStringView text, bool inPath);

// The platform's rule for folder names and paths, one file per platform
// (folderexclusion_posix.cpp, folderexclusion_win.cpp): whether c separates
// the parts of a path, and the form in which names and paths are compared:
// '/' as the one separator, case folded where the file systems ignore it.
bool isPathSeparator(QChar c);
QString comparedPathForm(QString text);

#endif
