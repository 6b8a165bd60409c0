#include "systemreason.h"

#include <cerrno>
#include <cstring>

QString errnoReasonText(int errnoValue)
{
    switch (errnoValue) {
    case EROFS:
        return QStringLiteral("只读文件系统，不能写入");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有权限");
    case ENOSPC:
        return QStringLiteral("磁盘空间不足");
#ifdef EDQUOT
    case EDQUOT:
        return QStringLiteral("超出磁盘配额");
#endif
    case ENAMETOOLONG:
        return QStringLiteral("文件名或路径过长");
    case EFBIG:
        return QStringLiteral("文件过大，超出了系统允许的大小");
    default:
        return QString::fromLocal8Bit(std::strerror(errnoValue));
    }
}
