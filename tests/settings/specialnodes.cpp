/*
 * Makes nodes that are no regular files, and names what stands at a path, so that a test can place
 * a device, FIFO or socket and later see whether it is still there.
 */
#include "specialnodes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#endif

QString nodeTypeAt(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat st;
    // lstat() looks at a link itself, so a link to a device, or to nothing, is a "link". Any
    // failure gives a null string, not only a missing path.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    const QString numbers = QStringLiteral(" %1:%2").arg(major(st.st_rdev)).arg(minor(st.st_rdev));
    if (S_ISREG(st.st_mode))
        return QStringLiteral("file");
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("folder");
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("link");
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("fifo");
    if (S_ISSOCK(st.st_mode))
        return QStringLiteral("socket");
    if (S_ISCHR(st.st_mode))
        return QStringLiteral("char") + numbers;
    if (S_ISBLK(st.st_mode))
        return QStringLiteral("block") + numbers;
    return QStringLiteral("other");
#else
    return QFileInfo::exists(path) ? QStringLiteral("other") : QString();
#endif
}

bool makeSpecialNode(const QString &kind, const QString &path, QString *why)
{
    // Handled before the platform check, because QDir can make a folder anywhere.
    if (kind == QLatin1String("folder")) {
        if (QDir().mkdir(path))
            return true;
        *why = QStringLiteral("mkdir failed");
        return false;
    }
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    int result = -1;
    if (kind == QLatin1String("fifo")) {
        result = ::mkfifo(name.constData(), 0644);
    } else if (kind == QLatin1String("char")) {
        // Making a device node usually takes root rights, so a caller has to be ready for false
        // and skip its test.
        result = ::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 3));
    } else if (kind == QLatin1String("socket")) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // A name as long as sun_path is refused as well, since one byte must remain for the
        // closing zero. That zero comes from the empty initialiser, as memcpy() copies only the
        // name.
        if (size_t(name.size()) >= sizeof(address.sun_path)) {
            *why = QStringLiteral("path too long for a socket");
            return false;
        }
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd >= 0) {
            // It is bind() that creates the node in the file system; socket() alone leaves nothing
            // at the path.
            result = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address));
            // The node stays once the socket is closed.
            ::close(fd);
        }
    }
    if (result != 0)
        *why = kind + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    return result == 0;
#else
    *why = QStringLiteral("no ") + kind + QStringLiteral(" nodes here");
    return false;
#endif
}
