#ifndef FILEKEY_H
#define FILEKEY_H

#include <QString>

#include <optional>

// The plain whole-file keys, one read per file, that the engine's staged
// comparison is held to.

// One collected file with its comparison key: the content digest or the name.
struct FileKey
{
    QString path;
    QString digest;
    QString fileName;
};

// The MD5 of the file's content as 32 lower-case hex digits; the digest of
// empty input when the file cannot be opened.
QString fileMd5(const QString &path);

// The same digest, or nothing when the file cannot be opened or a read
// fails: a file that cannot be read must not pass for an empty one.
std::optional<QString> readableFileMd5(const QString &path);

FileKey makeFileKey(const QString &path, bool byDigest);

#endif
