/*
 * Reports false unless a test hook is set, which then supplies the answer.
 */
#include "fileshow.h"

#include "fileshowhook.h"

bool showInFileManager(const QString &file, QObject *context, std::function<void()> refused)
{
    Q_UNUSED(context);
    Q_UNUSED(refused);
    bool answer = false;
    return fileShowHooked(file, &answer) && answer;
}
