#include "systemreason.h"

#include <cerrno>
#include <cstring>

QString commonReasonText(CommonReason reason)
{
    switch (reason) {
    case CommonReason::ReadOnly:
        return QStringLiteral("只读文件系统，不能写入");
    case CommonReason::NoPermission:
        return QStringLiteral("没有权限");
    case CommonReason::NoSpace:
        return QStringLiteral("磁盘空间不足");
    case CommonReason::OverQuota:
        return QStringLiteral("超出磁盘配额");
    case CommonReason::NameTooLong:
        return QStringLiteral("文件名或路径过长");
    case CommonReason::FileTooLarge:
        return QStringLiteral("文件过大，超出了系统允许的大小");
    case CommonReason::NotFound:
        return QStringLiteral("文件已不存在");
    case CommonReason::InUse:
        return QStringLiteral("文件正被其他程序使用");
    }
    return QString();
}

QString errnoReasonText(int errnoValue)
{
    switch (errnoValue) {
    case EROFS:
        return commonReasonText(CommonReason::ReadOnly);
    case EACCES:
    case EPERM:
        return commonReasonText(CommonReason::NoPermission);
    case ENOSPC:
        return commonReasonText(CommonReason::NoSpace);
#ifdef EDQUOT
    case EDQUOT:
        return commonReasonText(CommonReason::OverQuota);
#endif
    case ENAMETOOLONG:
        return commonReasonText(CommonReason::NameTooLong);
    case EFBIG:
        return commonReasonText(CommonReason::FileTooLarge);
    default:
        return QString::fromLocal8Bit(std::strerror(errnoValue));
    }
}
