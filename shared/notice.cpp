#include "notice.h"

#include "appidentity.h"

#include <QAbstractButton>
#include <QIcon>
#include <QMessageBox>
#include <QPixmap>

namespace {

QString picturePath(const QString &kind)
{
    if (kind == QLatin1String("success"))
        return QStringLiteral(":/icons/images/img-1.png");
    if (kind == QLatin1String("information"))
        return QStringLiteral(":/icons/images/img-2.png");
    if (kind == QLatin1String("question"))
        return QStringLiteral(":/icons/images/img-3.png");
    if (kind == QLatin1String("fail"))
        return QStringLiteral(":/icons/images/img-4.png");
    return QString();
}

} // namespace

int showNotice(const QString &title, const QString &text, const QString &kind)
{
    const QString picture = picturePath(kind);
    if (picture.isEmpty())
        return 0;

    QMessageBox box;
    box.setWindowFlags(Qt::WindowCloseButtonHint);
    box.setWindowIcon(QIcon(appIdentityValue(QStringLiteral("headIcon"))));
    box.setIconPixmap(QPixmap(picture));
    if (kind == QLatin1String("information")) {
        box.setStandardButtons(QMessageBox::Yes);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("确定"));
    } else if (kind == QLatin1String("question")) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
        box.button(QMessageBox::No)->setText(QStringLiteral("否"));
    }
    box.setWindowTitle(title);
    // Messages may quote paths, which are never markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    return box.exec();
}
