#ifndef FILEIDENTITY_H
#define FILEIDENTITY_H

#include <QHashFunctions>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <functional>

// What makes two paths the same physical file or folder: device and inode on
// POSIX systems, volume serial number and file index on Windows.
//
// Not every file system gives one. On Windows, network redirectors whose
// server keeps no file index (WebDAV, some SMB servers of NAS boxes) report
// index 0, and a file we may not open even for its attributes gives none; on
// POSIX systems statx may leave the inode out of what it reports. An identity
// that could not be read (valid false) stands for nothing: it is equal to no
// identity, itself included, so two such files or folders are never taken
// for one.
struct FileIdentity
{
    quint64 device = 0;
    quint64 index = 0;
    bool valid = false;

    friend bool operator==(const FileIdentity &a, const FileIdentity &b)
    {
        return a.valid && b.valid && a.device == b.device && a.index == b.index;
    }
    friend bool operator!=(const FileIdentity &a, const FileIdentity &b) { return !(a == b); }
};

// Follows symbolic links; invalid when the path cannot be reached or the
// file system gives no identity.
FileIdentity fileIdentity(const QString &path);

// Opens the regular file at path for reading and closes it again: false
// when it cannot be opened so. With identity set, the file's identity is read
// through that open into *identity (invalid where the file system gives none).
// folderDevice: the device of the folder that lists the file, which is the
// file's where the system's status of an open file leaves it out (Windows).
bool openForReading(const QString &path, quint64 folderDevice, FileIdentity *identity = nullptr);

// Only for valid identities: an invalid one is equal to nothing, so it
// cannot be looked up.
struct FileIdentityHash
{
    std::size_t operator()(const FileIdentity &id) const noexcept
    {
        return std::hash<quint64>()(id.index * 0x9e3779b97f4a7c15ULL ^ id.device);
    }
};

// What a walk knows a folder by, to enter each folder once whatever path
// leads to it: its identity, or where the file system gives none, its
// canonical path (links resolved), so that a link cycle still ends there.
struct FolderKey
{
    FileIdentity id;
    QString canonicalPath; // only when id is invalid

    // Neither an identity nor a canonical path: the folder cannot be told
    // from any other, and a walk does not enter it.
    bool isKnown() const { return id.valid || !canonicalPath.isEmpty(); }

    friend bool operator==(const FolderKey &a, const FolderKey &b)
    {
        if (a.id.valid || b.id.valid)
            return a.id == b.id;
        return !a.canonicalPath.isEmpty() && a.canonicalPath == b.canonicalPath;
    }
};

// Looks up the canonical path only when the identity is invalid.
FolderKey folderKey(const FileIdentity &id, const QString &path);

struct FolderKeyHash
{
    std::size_t operator()(const FolderKey &key) const noexcept
    {
        return key.id.valid ? FileIdentityHash()(key.id) : qHash(key.canonicalPath);
    }
};

#endif
