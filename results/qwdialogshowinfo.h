#ifndef QWDIALOGSHOWINFO_H
#define QWDIALOGSHOWINFO_H

#include "dupentry.h"

#include <QDialog>

namespace Ui {
class QWDialogShowInfo;
}

// Name, size, creation and modification times and full path of one result's
// file, read from the file system when the dialog is filled.
class QWDialogShowInfo : public QDialog
{
    Q_OBJECT

public:
    explicit QWDialogShowInfo(QWidget *parent = nullptr);
    ~QWDialogShowInfo() override;

    // Reads only entry.path.
    void setEntry(const DupEntry &entry);

private:
    Ui::QWDialogShowInfo *ui;
};

#endif
