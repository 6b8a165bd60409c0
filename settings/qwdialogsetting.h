#ifndef QWDIALOGSETTING_H
#define QWDIALOGSETTING_H

#include <QDialog>
#include <QString>

#include "searchsettings.h"

namespace Ui {
class QWDialogSetting;
}

// The modal "查找设置" dialog: shows set.conf (creating it with the defaults
// when it is missing) and writes the user's choices back on OK.
class QWDialogSetting : public QDialog
{
    Q_OBJECT

public:
    explicit QWDialogSetting(QWidget *parent = nullptr);
    ~QWDialogSetting() override;

    // Told when set.conf is damaged: what the dialog shows then is the
    // defaults, which is also what the search uses.
    static const QString damagedSettingsNotice;

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void on_admitRangeGrp_clicked(bool checked);
    void on_exclRangeGrp_clicked(bool checked);
    void on_okBtn_clicked();

private:
    void settingsToWidgets();
    bool isValidExtList(QString text) const;

    Ui::QWDialogSetting *ui;
    SearchSettings settings;
    bool damagedNoticePending = false;
};

#endif
