#ifndef FILEIDENTITY_H
#define FILEIDENTITY_H

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <functional>

// What makes two paths the same physical file or folder: device and inode on
// POSIX systems, volume serial number and file index on Windows.
struct FileIdentity
{
    quint64 device = 0;
    quint64 index = 0;
    bool valid = false;

    friend bool operator==(const FileIdentity &a, const FileIdentity &b)
    {
        return a.valid == b.valid && a.device == b.device && a.index == b.index;
    }
    friend bool operator!=(const FileIdentity &a, const FileIdentity &b) { return !(a == b); }
};

// Follows symbolic links; invalid when the path cannot be reached.
FileIdentity fileIdentity(const QString &path);

struct FileIdentityHash
{
    std::size_t operator()(const FileIdentity &id) const noexcept
    {
        return std::hash<quint64>()(id.index * 0x9e3779b97f4a7c15ULL ^ id.device);
    }
};

#endif
