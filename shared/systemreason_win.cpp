#include "systemreason_win.h"

#include <windows.h>

namespace {

// ERROR_DISK_QUOTA_EXCEEDED, which mingw's headers lack.
const DWORD diskQuotaExceeded = 1295;

// The system's own text for a code, in the user's language; empty if none.
QString systemMessage(DWORD code)
{
    wchar_t *text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    const QString message =
        length > 0 ? QString::fromWCharArray(text, int(length)).trimmed() : QString();
    LocalFree(text);
    return message;
}

} // namespace

int lastPlatformError()
{
    return int(GetLastError());
}

QString platformReasonText(int code)
{
    switch (DWORD(code)) {
    case ERROR_WRITE_PROTECT:
        return commonReasonText(CommonReason::ReadOnly);
    case ERROR_ACCESS_DENIED:
        return commonReasonText(CommonReason::NoPermission);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return commonReasonText(CommonReason::NoSpace);
    case diskQuotaExceeded:
        return commonReasonText(CommonReason::OverQuota);
    case ERROR_FILENAME_EXCED_RANGE:
        return commonReasonText(CommonReason::NameTooLong);
    case ERROR_FILE_TOO_LARGE:
        return commonReasonText(CommonReason::FileTooLarge);
    default:
        break;
    }
    const QString reason = systemMessage(DWORD(code));
    return reason.isEmpty() ? QStringLiteral("错误代码 %1").arg(code) : reason;
}

QString hresultReasonText(long result)
{
    const HRESULT code = HRESULT(result);
    if (HRESULT_FACILITY(code) == FACILITY_WIN32)
        return platformReasonText(int(HRESULT_CODE(code)));
    if (code == E_ACCESSDENIED)
        return commonReasonText(CommonReason::NoPermission);
    const QString reason = systemMessage(DWORD(code));
    return reason.isEmpty()
        ? QStringLiteral("错误代码 0x%1").arg(quint32(code), 8, 16, QLatin1Char('0'))
        : reason;
}
