#include "qwdialogsetting.h"
#include "ui_qwdialogsetting.h"

#include "appidentity.h"
#include "notice.h"

#include <QFileInfo>
#include <QIcon>
#include <QRegularExpression>
#include <QTimer>

const QString QWDialogSetting::damagedSettingsNotice =
    QStringLiteral("设置文件已损坏，查找将按默认设置进行；下面显示的即是默认设置，按“确定”保存。");

QWDialogSetting::QWDialogSetting(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::QWDialogSetting)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("查找设置"));
    setWindowFlags(Qt::WindowCloseButtonHint);
    setFixedSize(width(), height());
    setWindowIcon(QIcon(appIdentityValue(QStringLiteral("headIcon"))));

    // Opening is what first creates set.conf, whatever the user does next;
    // until then every search runs on the defaults.
    if (QFileInfo(searchSettingsFileName()).isFile()) {
        const SettingsReading reading = readSearchSettings();
        settings = reading.settings;
        damagedNoticePending = reading.damaged;
    } else {
        saveSearchSettings(settings);
    }
    settingsToWidgets();

    const QString hint = QStringLiteral("多个扩展名用空格隔开，不需要加点号");
    ui->admitExtLine->setPlaceholderText(hint);
    ui->exclExtLine->setPlaceholderText(hint);
    // A screen reader names each field after the label before it, not after
    // its group box.
    ui->label->setBuddy(ui->admitExtLine);
    ui->label_2->setBuddy(ui->exclExtLine);
    ui->admitExtLine->setAccessibleName(ui->label->text());
    ui->exclExtLine->setAccessibleName(ui->label_2->text());
}

QWDialogSetting::~QWDialogSetting()
{
    delete ui;
}

void QWDialogSetting::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!damagedNoticePending)
        return;
    damagedNoticePending = false;
    // Once the dialog is on screen, so that the notice stands over it.
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            showNotice(QStringLiteral("温馨提示"), damagedSettingsNotice,
                       QStringLiteral("information"));
    });
}

void QWDialogSetting::settingsToWidgets()
{
    // A checked radio button cannot be unchecked directly; checking the
    // second one of the pair moves the check, so each pair ends with one.
    ui->contMd5Rdo->setChecked(settings.contrastMd5);
    ui->contNameRdo->setChecked(!settings.contrastMd5);
    ui->findAllRdo->setChecked(settings.depthAll);
    ui->findFirstRdo->setChecked(!settings.depthAll);
    ui->admitExtLine->setText(settings.admitExt);
    // The exclude list wins when a hand-edited file enables both. With
    // neither enabled no list is in force, and neither group shows checked.
    ui->admitRangeGrp->setChecked(settings.admitEnable && !settings.excludeEnable);
    ui->exclRangeGrp->setChecked(settings.excludeEnable);
    ui->exclHideChk->setChecked(settings.excludeHide);
    ui->exclLnkChk->setChecked(settings.excludeLnk);
    ui->exclSubChk->setChecked(settings.excludeSub);
    ui->exclExtLine->setText(settings.excludeExt);
}

void QWDialogSetting::on_admitRangeGrp_clicked(bool checked)
{
    ui->admitRangeGrp->setChecked(checked);
    ui->exclRangeGrp->setChecked(!checked);
}

void QWDialogSetting::on_exclRangeGrp_clicked(bool checked)
{
    ui->admitRangeGrp->setChecked(!checked);
    ui->exclRangeGrp->setChecked(checked);
}

bool QWDialogSetting::isValidExtList(QString text) const
{
    // Only plain spaces separate extensions; a tab or any other character is
    // a mistake the folder walk would not understand.
    text.replace(QLatin1String(" "), QString());
    if (text.isEmpty())
        return true;
    static const QRegularExpression allowed(QStringLiteral("^[a-zA-Z0-9_-]+$"));
    return allowed.match(text).hasMatch();
}

void QWDialogSetting::on_okBtn_clicked()
{
    const QString title = QStringLiteral("温馨提示");
    const QString kind = QStringLiteral("information");
    // Both fields are checked, even the one of the inactive group, so the
    // file never holds a list that a later switch would bring into force.
    if (!isValidExtList(ui->admitExtLine->text())) {
        showNotice(title, QStringLiteral("指定范围扩展名格式有误"), kind);
        return;
    }
    if (!isValidExtList(ui->exclExtLine->text())) {
        showNotice(title, QStringLiteral("排除范围扩展名格式有误"), kind);
        return;
    }

    settings.contrastMd5 = ui->contMd5Rdo->isChecked();
    settings.contrastName = ui->contNameRdo->isChecked();
    settings.depthAll = ui->findAllRdo->isChecked();
    settings.depthFirst = ui->findFirstRdo->isChecked();
    settings.admitEnable = ui->admitRangeGrp->isChecked();
    settings.admitExt = ui->admitExtLine->text();
    settings.excludeEnable = ui->exclRangeGrp->isChecked();
    settings.excludeHide = ui->exclHideChk->isChecked();
    settings.excludeLnk = ui->exclLnkChk->isChecked();
    settings.excludeSub = ui->exclSubChk->isChecked();
    settings.excludeExt = ui->exclExtLine->text();

    // The reader takes a longer line for a damaged file.
    if (searchSettingsToJson(settings).toUtf8().size() > settingsLineLimit) {
        showNotice(title, QStringLiteral("扩展名列表过长，设置未保存"), kind);
        return;
    }
    if (!saveSearchSettings(settings)) {
        showNotice(title, QStringLiteral("设置保存失败，请检查文件是否可写"), kind);
        return;
    }
    close();
}
