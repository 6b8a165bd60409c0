#ifndef SCRATCHMOUNT_H
#define SCRATCHMOUNT_H

#include <QString>

// A small tmpfs mounted on a fresh folder for one test, gone with the object:
// a file system of its own (another device than the sandbox) that can be
// filled. Mounting needs root on Linux; a test without it skips.
class ScratchMount
{
public:
    // options as mount(8) takes them for tmpfs, e.g. "size=4m".
    ScratchMount(const QString &folder, const QByteArray &options);
    ~ScratchMount();
    ScratchMount(const ScratchMount &) = delete;
    ScratchMount &operator=(const ScratchMount &) = delete;

    bool isMounted() const { return mounted; }
    QString path() const { return folder; }

    // Writes files into the mount until it takes no more (no space, or no
    // free inodes when it was mounted with few).
    void fill() const;

private:
    QString folder;
    bool mounted = false;
};

#endif
