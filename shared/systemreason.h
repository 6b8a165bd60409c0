#ifndef SYSTEMREASON_H
#define SYSTEMREASON_H

#include <QString>

// Why a call of the system failed, as the user reads it: the common reasons
// (read-only, no permission, no space, over quota, name too long, file too
// large) in Chinese whatever the locale, any other in the system's words.

// The common reasons, worded once for every platform. NotFound and InUse
// are for callers that name them: the codes map to the system's words.
enum class CommonReason {
    ReadOnly,
    NoPermission,
    NoSpace,
    OverQuota,
    NameTooLong,
    FileTooLarge,
    NotFound,
    InUse
};
QString commonReasonText(CommonReason reason);

// For an errno value, which the C library sets on every platform.
QString errnoReasonText(int errnoValue);

// The code of the last failure on this thread: errno on POSIX systems,
// GetLastError() on Windows, where the toolkit's files fail with those.
int lastPlatformError();
QString platformReasonText(int code);

#endif
