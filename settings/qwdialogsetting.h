#ifndef QWDIALOGSETTING_H
#define QWDIALOGSETTING_H

#include <QDialog>
#include <QString>
#include <QStringList>

#include "searchsettings.h"

class QComboBox;
class QLineEdit;
class QListWidgetItem;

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
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void on_admitRangeGrp_clicked(bool checked);
    void on_exclRangeGrp_clicked(bool checked);
    void on_okBtn_clicked();
    void on_exclFolderAddBtn_clicked();
    void on_exclFolderBrowseBtn_clicked();
    void on_exclFolderRemoveBtn_clicked();

private:
    void settingsToWidgets();
    bool isValidExtList(QString text) const;
    // The bytes a size field and its unit give, or false (with a notice
    // naming the field) when they pass what a file size can be.
    bool sizeFromWidgets(const QLineEdit *line, const QComboBox *unit, const QString &name,
                         qint64 *bytes);
    // Adds what the user typed or chose; false, with a notice, when it is no
    // entry the search could match.
    bool addExcludeFolder(const QString &text);
    void addExcludeFolderItem(const QString &entry);
    void excludeFolderEdited(QListWidgetItem *item);
    // Puts an edited entry in the list's form, removes it when emptied or
    // when it repeats another, or takes the edit back with a notice and
    // returns false when it is refused.
    bool settleExcludeFolder(int row);
    void removeSelectedExcludeFolders();
    QStringList excludeFoldersShown() const;

    Ui::QWDialogSetting *ui;
    SearchSettings settings;
    bool damagedNoticePending = false;
};

#endif
