#include "fileshow.h"

#include "explorerselect.h"
#include "fileshowhook.h"
#include "pathform.h"

#include <QProcess>

QString explorerSelectArguments(const QString &file)
{
    // Explorer reads /select,"C:\a b\c.txt" but not the whole argument in
    // quotes, as QProcess would quote it; a Windows path holds no '"'.
    return QStringLiteral("/select,\"") + shownPath(file) + QLatin1Char('"');
}

bool showInFileManager(const QString &file, QObject *context, std::function<void()> refused)
{
    Q_UNUSED(context);
    Q_UNUSED(refused);
    bool answer = false;
    if (fileShowHooked(file, &answer))
        return answer;
    // Explorer answers 1 also when it did what it was asked: only whether it
    // started tells anything.
    QProcess explorer;
    explorer.setProgram(QStringLiteral("explorer.exe"));
    explorer.setNativeArguments(explorerSelectArguments(file));
    return explorer.startDetached();
}
