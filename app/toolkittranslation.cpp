/*
 * Installs a translator parented to the application, since it must outlive the call; a failed load
 * deletes it.
 */
#include "toolkittranslation.h"

#include <QCoreApplication>
#include <QString>
#include <QTranslator>

bool installToolkitTranslation(QCoreApplication *app)
{
    auto *translator = new QTranslator(app);
    if (!translator->load(QStringLiteral(":/i18n/qtbase_zh_CN.qm"))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
