/*
 * Changes only the effective user id, which lets the destructor take root back.
 */
#include "unprivilegedscope.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

UnprivilegedScope::UnprivilegedScope()
{
    if (::geteuid() == 0)
        switched = ::seteuid(65534) == 0;
}

UnprivilegedScope::~UnprivilegedScope()
{
    if (switched && ::seteuid(0) != 0)
        qFatal("could not return to the original user");
}

void openUpForOthers(const QString &sandboxRoot, const QString &path)
{
    QString current = path;
    for (;;) {
        ::chmod(QFile::encodeName(current).constData(), 0777);
        // The sandbox root is itself opened before the loop ends; a path outside it gets one
        // chmod.
        if (current == sandboxRoot || !current.startsWith(sandboxRoot))
            break;
        current = QFileInfo(current).path();
    }
}
