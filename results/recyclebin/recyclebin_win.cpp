#include "recyclebin.h"

#include "renamenoreplace.h"
#include "shellbinrecord.h"
#include "systemreason_win.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <qt_windows.h>

#include <vector>
#include <sherrors.h>
#include <shlobj.h>
#include <shobjidl.h>

// Windows' shell bin, moved into through IFileOperation as the toolkit does,
// but with its failures kept: the toolkit's QFile::moveToTrash tells no
// reason, and goes on when the flags that make the shell recycle are
// refused. Taken back by hand from the shell's own record of the file.

namespace {

QString noBinText()
{
    return QStringLiteral("此驱动器没有回收站");
}

// Refuses, before the shell runs, any item it would delete for good instead
// of recycling, and keeps what it says of the item.
class RecycleOnlySink final : public IFileOperationProgressSink
{
public:
    bool refusedToDelete = false;
    HRESULT deleteResult = S_OK;
    QString pathInBin;

    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --references;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (iid == __uuidof(IUnknown))
            *object = static_cast<IUnknown *>(this);
        else if (iid == __uuidof(IFileOperationProgressSink))
            *object = static_cast<IFileOperationProgressSink *>(this);
        if (!*object)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE StartOperations() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE FinishOperations(HRESULT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PreRenameItem(DWORD, IShellItem *, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostRenameItem(DWORD, IShellItem *, LPCWSTR, HRESULT,
                                             IShellItem *) override
    {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PreMoveItem(DWORD, IShellItem *, IShellItem *, LPCWSTR) override
    {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PostMoveItem(DWORD, IShellItem *, IShellItem *, LPCWSTR, HRESULT,
                                           IShellItem *) override
    {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PreCopyItem(DWORD, IShellItem *, IShellItem *, LPCWSTR) override
    {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PostCopyItem(DWORD, IShellItem *, IShellItem *, LPCWSTR, HRESULT,
                                           IShellItem *) override
    {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PreDeleteItem(DWORD flags, IShellItem *) override
    {
        if (flags & TSF_DELETE_RECYCLE_IF_POSSIBLE)
            return S_OK;
        refusedToDelete = true;
        return E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE PostDeleteItem(DWORD, IShellItem *, HRESULT result,
                                             IShellItem *created) override
    {
        deleteResult = result;
        wchar_t *name = nullptr;
        if (created && SUCCEEDED(created->GetDisplayName(SIGDN_FILESYSPATH, &name)) && name) {
            pathInBin = QString::fromWCharArray(name);
            CoTaskMemFree(name);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PreNewItem(DWORD, IShellItem *, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostNewItem(DWORD, IShellItem *, LPCWSTR, LPCWSTR, DWORD, HRESULT,
                                          IShellItem *) override
    {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE UpdateProgress(UINT, UINT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ResetTimer() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PauseTimer() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ResumeTimer() override { return S_OK; }

private:
    ~RecycleOnlySink() = default;
    ULONG references = 1;
};

// Releases a COM object when it goes out of scope.
template <typename T>
struct Held
{
    T *object = nullptr;
    ~Held()
    {
        if (object)
            object->Release();
    }
};

// What the shell's failure means to the user.
QString shellReasonText(HRESULT result)
{
    switch (result) {
    case HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND):
    case HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND):
    case COPYENGINE_E_PATH_NOT_FOUND_SRC:
        return commonReasonText(CommonReason::NotFound);
    case HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION):
    case HRESULT_FROM_WIN32(ERROR_LOCK_VIOLATION):
    case COPYENGINE_E_SHARING_VIOLATION_SRC:
        return commonReasonText(CommonReason::InUse);
    case E_ACCESSDENIED:
    case COPYENGINE_E_ACCESS_DENIED_SRC:
    case COPYENGINE_E_REQUIRES_ELEVATION:
        return commonReasonText(CommonReason::NoPermission);
    case COPYENGINE_E_PATH_TOO_DEEP_SRC:
    case COPYENGINE_E_RECYCLE_PATH_TOO_LONG:
        return commonReasonText(CommonReason::NameTooLong);
    case COPYENGINE_E_RECYCLE_BIN_NOT_FOUND:
    case COPYENGINE_E_RECYCLE_FORCE_NUKE:
        return noBinText();
    case COPYENGINE_E_RECYCLE_SIZE_TOO_BIG:
        return QStringLiteral("文件过大，回收站放不下");
    case E_NOTIMPL:
    case REGDB_E_CLASSNOTREG:
        return QStringLiteral("系统的外壳不能把文件移入回收站");
    default:
        return hresultReasonText(result);
    }
}

// The drive's kind, as the shell sees it: a share is on the network.
UINT driveTypeOf(const QString &nativePath)
{
    if (nativePath.startsWith(QLatin1String("\\\\?\\UNC\\"), Qt::CaseInsensitive))
        return DRIVE_REMOTE;
    const QString path =
        nativePath.startsWith(QLatin1String("\\\\?\\")) ? nativePath.mid(4) : nativePath;
    if (path.startsWith(QLatin1String("\\\\")))
        return DRIVE_REMOTE;
    if (path.size() < 2 || path.at(1) != QLatin1Char(':'))
        return DRIVE_UNKNOWN;
    const QString root = path.left(2) + QLatin1Char('\\');
    return GetDriveTypeW(reinterpret_cast<const wchar_t *>(root.utf16()));
}

// The shell's move of one file, which it either recycles or leaves.
bool recycle(const QString &nativePath, QString *pathInBin, QString *whyNot)
{
    // The shell deletes such files for good, or asks: never ask it.
    switch (driveTypeOf(nativePath)) {
    case DRIVE_REMOTE:
        *whyNot = QStringLiteral("网络位置没有回收站");
        return false;
    case DRIVE_REMOVABLE:
        *whyNot = noBinText();
        return false;
    default:
        break;
    }
    const HRESULT apartment =
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    struct Uninitialize
    {
        bool due;
        ~Uninitialize()
        {
            if (due)
                CoUninitialize();
        }
    } uninitialize{SUCCEEDED(apartment)};

    Held<IFileOperation> operation;
    HRESULT result =
        CoCreateInstance(CLSID_FileOperation, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&operation.object));
    // Without these flags the shell would delete the file for good.
    if (SUCCEEDED(result))
        result = operation.object->SetOperationFlags(
            FOF_ALLOWUNDO | FOFX_RECYCLEONDELETE | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI);
    Held<IShellItem> item;
    if (SUCCEEDED(result))
        result = SHCreateItemFromParsingName(reinterpret_cast<const wchar_t *>(nativePath.utf16()),
                                             nullptr, IID_PPV_ARGS(&item.object));
    Held<RecycleOnlySink> sink{new RecycleOnlySink};
    if (SUCCEEDED(result))
        result = operation.object->DeleteItem(item.object, sink.object);
    if (SUCCEEDED(result))
        result = operation.object->PerformOperations();
    BOOL aborted = FALSE;
    if (SUCCEEDED(result) && FAILED(operation.object->GetAnyOperationsAborted(&aborted)))
        aborted = FALSE;
    const HRESULT failure = FAILED(result) ? result : sink.object->deleteResult;
    if (sink.object->refusedToDelete)
        *whyNot = noBinText();
    else if (FAILED(failure))
        *whyNot = shellReasonText(failure);
    else if (aborted)
        *whyNot = QStringLiteral("移动被取消");
    else
        *pathInBin = QDir::fromNativeSeparators(sink.object->pathInBin);
    // The file was there: a shell that cannot reach a path past MAX_PATH
    // says it is not.
    if (nativePath.size() >= MAX_PATH && *whyNot == commonReasonText(CommonReason::NotFound))
        *whyNot = commonReasonText(CommonReason::NameTooLong);
    return whyNot->isEmpty();
}

const wchar_t *wide(const QString &path)
{
    return reinterpret_cast<const wchar_t *>(path.utf16());
}

DWORD attributesOf(const QString &path)
{
    return GetFileAttributesW(wide(extendedLengthPath(path)));
}

// A record holds a path of at most 32,767 units; larger is none.
const qint64 recordSizeAtMost = 1 << 20;

// Closes a handle when it goes out of scope.
struct HandleCloser
{
    HANDLE handle;
    ~HandleCloser()
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
};

// Whether the open folder is, now, the very folder realFolder named at the
// move: a folder itself, not a link or junction, reached without one.
bool isTheFolder(HANDLE folder, const QString &realFolder)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(folder, &info)
        || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    std::wstring path(32768, L'\0');
    const DWORD length = GetFinalPathNameByHandleW(folder, path.data(), DWORD(path.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length > 0 && length < path.size())
        return sameWindowsPath(QString::fromWCharArray(path.data(), int(length)), realFolder);
    // wine names no path past MAX_PATH that way, but gives the path on the
    // volume, which the folder was opened on through its own drive.
    if (realFolder.size() < 2 || realFolder.at(1) != QLatin1Char(':'))
        return false;
    std::vector<char> buffer(sizeof(FILE_NAME_INFO) + 65536);
    auto *name = reinterpret_cast<FILE_NAME_INFO *>(buffer.data());
    if (!GetFileInformationByHandleEx(folder, FileNameInfo, name, DWORD(buffer.size())))
        return false;
    return sameWindowsPath(
        QString::fromWCharArray(name->FileName, int(name->FileNameLength / sizeof(wchar_t))),
        realFolder.mid(2));
}

} // namespace

bool moveToRecycleBin(const QString &path, BinnedFile *binned, QString *whyNot)
{
    QString why;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile()) {
        if (whyNot)
            *whyNot = commonReasonText(CommonReason::NotFound);
        return false;
    }
    const QString original = info.absoluteFilePath();
    const QString realFolder = QFileInfo(info.absolutePath()).canonicalFilePath();
    QString pathInBin;
    if (recycle(QDir::toNativeSeparators(original), &pathInBin, &why)
        && (QFileInfo::exists(original) || (!pathInBin.isEmpty() && !QFileInfo::exists(pathInBin))))
        why = QStringLiteral("回收站没有接收此文件");
    if (!why.isEmpty()) {
        if (whyNot)
            *whyNot = why;
        return false;
    }
    if (binned)
        *binned = {original, pathInBin, realFolder};
    return true;
}

bool canRestoreFromRecycleBin()
{
    return true;
}

RestoreOutcome restoreFromRecycleBin(const BinnedFile &binned)
{
    const QString recordPath = shellBinRecordPath(binned.pathInBin);
    const DWORD inBin =
        binned.pathInBin.isEmpty() ? INVALID_FILE_ATTRIBUTES : attributesOf(binned.pathInBin);
    if (recordPath.isEmpty() || inBin == INVALID_FILE_ATTRIBUTES
        || (inBin & FILE_ATTRIBUTE_DIRECTORY))
        return RestoreOutcome::NotInBin;
    QFile record(recordPath);
    if (!record.open(QIODevice::ReadOnly) || record.size() > recordSizeAtMost)
        return RestoreOutcome::RecordMismatch;
    const std::optional<ShellBinRecord> read = parseShellBinRecord(record.readAll());
    record.close();
    if (!read || !sameWindowsPath(read->originalPath, binned.originalPath)
        || binned.realFolder.isEmpty())
        return RestoreOutcome::RecordMismatch;

    // Only into the folder the file left, held open meanwhile without leave
    // to rename or remove it, so that no other takes its place.
    const HandleCloser folder{
        CreateFileW(wide(extendedLengthPath(binned.realFolder)), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr)};
    if (folder.handle == INVALID_HANDLE_VALUE || !isTheFolder(folder.handle, binned.realFolder))
        return RestoreOutcome::Failed;
    const QString target = binned.realFolder + QLatin1Char('/')
        + QFileInfo(QDir::fromNativeSeparators(binned.originalPath)).fileName();
    if (attributesOf(target) != INVALID_FILE_ATTRIBUTES)
        return RestoreOutcome::PlaceTaken;
    if (!renameWithoutReplacing(binned.pathInBin, target)) {
        const DWORD error = GetLastError();
        return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS
            ? RestoreOutcome::PlaceTaken
            : RestoreOutcome::Failed;
    }
    DeleteFileW(wide(extendedLengthPath(recordPath)));
    return RestoreOutcome::Restored;
}
