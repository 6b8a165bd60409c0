/*
 * Answers yes only under the windows platform plugin with native dialogs allowed.
 */
#include "savedialogextension.h"

#include <QCoreApplication>
#include <QGuiApplication>

bool saveDialogAddsExtension()
{
    return QGuiApplication::platformName() == QLatin1String("windows")
        && !QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs);
}
