#include "systemreason.h"

#include <cerrno>

int lastPlatformError()
{
    return errno;
}

QString platformReasonText(int code)
{
    return errnoReasonText(code);
}
