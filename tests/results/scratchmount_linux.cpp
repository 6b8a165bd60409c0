/*
 * Mounts a tmpfs for the object's life and fills it with numbered files of 64 KiB until one cannot
 * be created or written whole.
 */
#include "scratchmount.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

ScratchMount::ScratchMount(const QString &folder, const QByteArray &options)
    : folder(folder)
{
    QDir().mkpath(folder);
    mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0,
                      options.constData())
        == 0;
}

ScratchMount::~ScratchMount()
{
    // Detaches even while files in it are open, where a plain unmount would fail as busy.
    if (mounted)
        ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
}

void ScratchMount::fill() const
{
    const QByteArray block(64 * 1024, 'f');
    for (int i = 0;; ++i) {
        const QByteArray name = QFile::encodeName(folder + "/filler-" + QString::number(i));
        // O_EXCL ends a second call at once, as filler-0 exists.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        // Until a write is cut short: then the blocks are all taken.
        const bool whole = ::write(fd, block.constData(), size_t(block.size())) == block.size();
        ::close(fd);
        if (!whole)
            return;
    }
}
