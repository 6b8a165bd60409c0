/*
 * Sorts the exclusion entries into four groups, by name or path and by literal or wildcard, and
 * tests folders against them. Entries and tested folders go through the same comparedPathForm,
 * without which equal names could fail to match. Literals are looked up in a set first, and the
 * patterns are tried one by one only when that misses.
 */
#include "folderexclusion.h"

#include <QDir>

#include <algorithm>

namespace {

bool hasWildcard(const QString &text)
{
    return text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?'));
}

QString dropTrailingSeparators(QString text)
{
    qsizetype end = text.size();
    // Stops at one character, so that the root "/" remains a path.
    while (end > 1 && isPathSeparator(text[end - 1]))
        --end;
    text.truncate(end);
    return text;
}

QString absoluteClean(const QString &path)
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

} // namespace

FolderExclusion::FolderExclusion(const QStringList &entries)
{
    for (const QString &given : entries) {
        // Trailing separators go before the path test, so "build/" counts as the name "build" and
        // not as a path under the current folder.
        const QString entry = dropTrailingSeparators(given);
        if (entry.isEmpty())
            continue;
        const bool isPath = std::any_of(entry.begin(), entry.end(), isPathSeparator);
        // A path entry is made absolute and its "." and ".." parts are resolved, because
        // excludesPath() compares whole paths.
        const QString form = comparedPathForm(isPath ? absoluteClean(entry) : entry);
        if (isPath && hasWildcard(form))
            pathPatterns.append(form);
        else if (isPath)
            paths.insert(form);
        else if (hasWildcard(form))
            namePatterns.append(form);
        else
            names.insert(form);
    }
}

bool FolderExclusion::excludesName(QStringView name) const
{
    if (!hasNames())
        return false;
    const QString form = comparedPathForm(name.toString());
    if (names.contains(form))
        return true;
    for (const QString &pattern : namePatterns) {
        if (wildcardMatches(pattern, form, false))
            return true;
    }
    return false;
}

bool FolderExclusion::excludesPath(QStringView path) const
{
    if (!hasPaths())
        return false;
    // A relative path is made whole; a root given to search ("C:/", "/")
    // leaves a doubled separator in the paths below it.
    const QString text = path.toString();
    const QString whole = QDir::isRelativePath(text) ? absoluteClean(text) : QDir::cleanPath(text);
    const QString form = comparedPathForm(whole);
    if (paths.contains(form))
        return true;
    for (const QString &pattern : pathPatterns) {
        if (wildcardMatches(pattern, form, true))
            return true;
    }
    return false;
}

bool FolderExclusion::excludes(QStringView path) const
{
    if (isEmpty())
        return false;
    if (hasNames()) {
        // Finds the last part of the path: for "a/b" start ends at 2, leaving "b".
        qsizetype start = path.size();
        while (start > 0 && !isPathSeparator(path[start - 1]))
            --start;
        if (excludesName(path.mid(start)))
            return true;
    }
    return excludesPath(path);
}

// On a mismatch the last * takes one more character and matching resumes behind it. For "a*b" on
// "aab", the * first takes nothing, b fails against the second a, the * takes that a, and b then
// matches.
bool wildcardMatches(QStringView pattern, QStringView text, bool inPath)
{
    // The usual backtracking match: only the last * is ever returned to.
    qsizetype p = 0;
    qsizetype t = 0;
    qsizetype starAt = -1;
    qsizetype starText = 0;
    const QChar slash(QLatin1Char('/'));
    while (t < text.size()) {
        // Tested before the literal comparison, so a * in the pattern is a wildcard even where the
        // text holds a * too.
        if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            starAt = p++;
            starText = t;
            continue;
        }
        if (p < pattern.size()
            && (pattern[p] == text[t]
                || (pattern[p] == QLatin1Char('?') && !(inPath && text[t] == slash)))) {
            ++p;
            ++t;
            continue;
        }
        // The last * takes one more character, unless that would cross a
        // separator of a path.
        if (starAt >= 0 && !(inPath && text[starText] == slash)) {
            p = starAt + 1;
            t = ++starText;
            continue;
        }
        return false;
    }
    // The text is used up; remaining stars can stand for nothing, but any other pattern character
    // is left unmatched.
    while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}
