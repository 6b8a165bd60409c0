#include "fileidentity.h"

#include <QFile>

#include <sys/stat.h>

FileIdentity fileIdentity(const QString &path)
{
    FileIdentity id;
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        id.device = quint64(st.st_dev);
        id.index = quint64(st.st_ino);
        id.valid = true;
    }
    return id;
}
